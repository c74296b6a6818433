#pragma once
#include "controllers/purchase_gate.h"
#include "controllers/user_plan_card.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <functional>
#include <QtQml/qqmlregistration.h>

class PendingValue;
class UserService;
struct ControllerContext;
struct KivoRpcContext;

// Behind the user plans screen: a card for each plan the user holds, in the server's order, with
// the server's upgrade offers, and an upgrade through the purchase gate to the payment screen.
// It keeps nothing of its own: the cards follow the user service's plans and offers.
class UserPlansController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QVariantList cards READ cardsList NOTIFY cardsChanged)
public:
    static inline const QString kCreatingOrder = QStringLiteral("正在創建訂單");
    static inline const QString kNotUpgradable = QStringLiteral("套餐不存在或無法升級");
    static constexpr qint64 kNotUpgradableCode = -404;

    struct Deps
    {
        const KivoRpcContext &rpc;
        UserService &users;
        PurchaseGate::Deps gate;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    explicit UserPlansController(Deps deps, QObject *parent = nullptr);
    static UserPlansController *create(const ControllerContext &context);

    QList<UserPlanCard> cards() const;
    QVariantList cardsList() const;

    // The loader page's load: the plans and the offers, always fresh.
    Q_INVOKABLE PendingValue *load(bool forceRefresh);
    // The upgrade sheet's pay button. Runs by itself.
    Q_INVOKABLE void upgrade(qint64 type, qint64 upgradeType, qint64 amount);

    QCoro::Task<PurchaseGate::Result> _onUpgrade(qint64 type, qint64 upgradeType, qint64 amount);

signals:
    void cardsChanged();

private:
    Deps m_deps;
    PurchaseGate *m_gate;
};
