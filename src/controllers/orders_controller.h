#pragma once
#include "controllers/purchase_gate.h"
#include "models/order.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PendingValue;
class ServiceRegistry;
struct KivoRpcContext;

// Behind the orders screen: the user's orders as the server lists them, split by state for the
// tabs, and paying an unpaid order again.
class OrdersController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QVariantList orders READ ordersList NOTIFY ordersChanged)
    Q_PROPERTY(QVariantList paid READ paidList NOTIFY ordersChanged)
    Q_PROPERTY(QVariantList paying READ payingList NOTIFY ordersChanged)
    Q_PROPERTY(QVariantList cancelled READ cancelledList NOTIFY ordersChanged)
public:
    static inline const QString kFetchingOrder = QStringLiteral("正在獲取訂單");
    static inline const QString kNotFound = QStringLiteral("訂單不存在");
    static inline const QString kCannotPay = QStringLiteral("無法支付");
    static constexpr qint64 kNotFoundCode = -404;
    static constexpr qint64 kCannotPayCode = -403;

    struct Deps
    {
        const KivoRpcContext &rpc;
        PurchaseGate::Deps gate;
    };

    explicit OrdersController(Deps deps, QObject *parent = nullptr);
    // From the registered services; null when one is missing.
    static OrdersController *create(ServiceRegistry &registry);

    const QList<Order> &orders() const { return m_orders; }
    const QList<Order> &paid() const { return m_paid; }
    const QList<Order> &paying() const { return m_paying; }
    const QList<Order> &cancelled() const { return m_cancelled; }
    QVariantList ordersList() const;
    QVariantList paidList() const;
    QVariantList payingList() const;
    QVariantList cancelledList() const;

    // The loader page's load: the first visit passes forceload, refresh and retry true.
    Q_INVOKABLE PendingValue *load(bool forceRefresh);
    // "去支付" on an unpaid order. Runs by itself.
    Q_INVOKABLE void buy(const QVariant &order);
    // The card's time: local, "yyyy-MM-dd HH:mm:ss".
    Q_INVOKABLE static QString createdText(const QVariant &order);

    QCoro::Task<bool> _load(bool forceRefresh);
    QCoro::Task<PurchaseGate::Result> _buy(Order order);
    void _orderSort();

signals:
    void ordersChanged();

private:
    Deps m_deps;
    PurchaseGate *m_gate;
    QList<Order> m_orders;
    QList<Order> m_paid;
    QList<Order> m_paying;
    QList<Order> m_cancelled;
};
