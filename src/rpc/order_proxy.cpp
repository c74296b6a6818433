#include "rpc/order_proxy.h"

#include "models/json_fields.h"

using namespace JsonFields;

namespace {
QList<Order> ordersFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"orders"), &Order::fromJson);
}

// Handed on unchanged; only its being a map is checked.
QVariantMap paymentFrom(const QJsonValue &result)
{
    return toObject(result, u"payment").toVariantMap();
}
} // namespace

OrderProxy::OrderProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("orders")) {}

qint64 OrderProxy::stateFrom(const QJsonValue &result)
{
    if (result.isUndefined() || result.isNull())
        return kUnknownState;
    return optionalInt(toObject(result, u"order query"), u"state", kUnknownState);
}

QCoro::Task<QList<Order>> OrderProxy::list(std::optional<bool> forceRefresh) const
{
    return convertResult(call(QStringLiteral("list"), {.ver = QStringLiteral("v2"), .forceRefresh = forceRefresh}), &ordersFrom);
}

QCoro::Task<QVariantMap> OrderProxy::create(qint64 planId, qint64 userCouponId) const
{
    return convertResult(
        call(QStringLiteral("create"),
             {.params = JrpcParams{{QStringLiteral("plan_id"), planId}, {QStringLiteral("user_coupon_id"), userCouponId}},
              .noCache = true}),
        &paymentFrom);
}

QCoro::Task<QVariantMap> OrderProxy::createUpgrade(qint64 type, qint64 upgradeType, qint64 amount) const
{
    return convertResult(call(QStringLiteral("create_upgrade"),
                              {.params = JrpcParams{{QStringLiteral("type"), type},
                                                    {QStringLiteral("upgrade_type"), upgradeType},
                                                    {QStringLiteral("amount"), amount}},
                               .noCache = true}),
                         &paymentFrom);
}

QCoro::Task<QVariantMap> OrderProxy::repay(qint64 orderId) const
{
    return convertResult(
        call(QStringLiteral("repay"), {.params = JrpcParams{{QStringLiteral("order_id"), orderId}}, .noCache = true}),
        &paymentFrom);
}

QCoro::Task<qint64> OrderProxy::query(const QString &outTradeNo, bool force) const
{
    return convertResult(
        call(QStringLiteral("query"),
             {.params = JrpcParams{{QStringLiteral("out_trade_no"), outTradeNo}, {QStringLiteral("force"), force}},
              .noCache = true}),
        &stateFrom);
}
