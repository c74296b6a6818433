#include "rpc/coupon_proxy.h"

#include "models/json_fields.h"

using namespace JsonFields;

namespace {
QList<Coupon> couponsFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"coupons"), &Coupon::fromJson);
}
} // namespace

CouponProxy::CouponProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("coupons")) {}

CouponCheck CouponProxy::couponCheckFrom(const QJsonValue &result)
{
    const QJsonObject o = toObject(result, u"coupon check");
    return CouponCheck{.coupons = mapArray(requireArray(o, u"coupons"), &Coupon::fromJson), .id = requireInt(o, u"id")};
}

QCoro::Task<QList<Coupon>> CouponProxy::list(qint64 unfilter, std::optional<bool> forceRefresh) const
{
    return convertResult(call(QStringLiteral("list"),
                              {.params = JrpcParams{{QStringLiteral("unfilter"), unfilter}}, .forceRefresh = forceRefresh}),
                         &couponsFrom);
}

QCoro::Task<CouponCheck> CouponProxy::check(qint64 couponId) const
{
    return convertResult(
        call(QStringLiteral("check"), {.params = JrpcParams{{QStringLiteral("coupon_id"), couponId}}, .forceRefresh = true}),
        &couponCheckFrom);
}
