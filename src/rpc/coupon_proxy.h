#pragma once
#include "models/coupon.h"
#include "rpc/kivo_module.h"

#include <QList>

// The coupons that arrived since the last announced one, and the highest coupon id now.
struct CouponCheck
{
    QList<Coupon> coupons;
    qint64 id = 0;
};

// Module "coupons".
class CouponProxy : public KivoModule
{
public:
    explicit CouponProxy(const KivoRpcContext &context);

    QCoro::Task<QList<Coupon>> list(qint64 unfilter = 1, std::optional<bool> forceRefresh = std::nullopt) const;
    // couponId: the highest coupon id already announced (0 when none).
    QCoro::Task<CouponCheck> check(qint64 couponId) const;

    static CouponCheck couponCheckFrom(const QJsonValue &result);
};
