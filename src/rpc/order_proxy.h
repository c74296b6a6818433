#pragma once
#include "models/order.h"
#include "rpc/kivo_module.h"

#include <QList>
#include <QVariantMap>

// Module "orders". Creating or repaying gives the payment map (name, amount, paymentChannel,
// paymentType, outTradeNo, data, qrData) that is handed unchanged to the payment screen.
class OrderProxy : public KivoModule
{
public:
    // orders.query's answer when it holds no state.
    static constexpr qint64 kUnknownState = -2;

    explicit OrderProxy(const KivoRpcContext &context);

    QCoro::Task<QList<Order>> list(std::optional<bool> forceRefresh = std::nullopt) const;
    QCoro::Task<QVariantMap> create(qint64 planId, qint64 userCouponId) const;
    QCoro::Task<QVariantMap> createUpgrade(qint64 type, qint64 upgradeType, qint64 amount) const;
    QCoro::Task<QVariantMap> repay(qint64 orderId) const;
    // The order's state (2 = paid), or kUnknownState.
    QCoro::Task<qint64> query(const QString &outTradeNo, bool force) const;

    static qint64 stateFrom(const QJsonValue &result);
};
