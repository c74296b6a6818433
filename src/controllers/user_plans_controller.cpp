#include "controllers/user_plans_controller.h"

#include "app/pending_value.h"
#include "controllers/controller_context.h"
#include "rpc/order_proxy.h"
#include "services/user_service.h"
#include "util/detached.h"

UserPlansController::UserPlansController(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_gate(new PurchaseGate(m_deps.gate, this))
{
    connect(&m_deps.users, &UserService::plansChanged, this, &UserPlansController::cardsChanged);
    // The offers may come after the plans: the cards redraw with their buttons.
    connect(&m_deps.users, &UserService::upgradeOptionsChanged, this, &UserPlansController::cardsChanged);
}

UserPlansController *UserPlansController::create(const ControllerContext &context)
{
    return new UserPlansController({
        .rpc = context.rpc,
        .users = context.users,
        .gate = {.vpn = context.vpn, .alerts = context.alerts, .loading = context.loading,
                 .messenger = context.messenger, .router = context.router},
    });
}

QList<UserPlanCard> UserPlansController::cards() const
{
    const QDateTime now = m_deps.now();
    const QList<UserPlan> &plans = m_deps.users.plans();
    const UpgradeOffers &offers = m_deps.users.upgradeOptions();
    // The plan in force is the first of state 0; a later one of state 0 is not in use.
    bool currentSeen = false;
    QList<UserPlanCard> cards;
    for (const UserPlan &plan : plans) {
        const bool current = !currentSeen && plan.state == UserPlan::kStateInForce;
        currentSeen = currentSeen || current;
        cards << UserPlanCard::make(plan, current, offers.value(plan.type), now);
    }
    return cards;
}

QVariantList UserPlansController::cardsList() const
{
    QVariantList list;
    for (const UserPlanCard &card : cards())
        list << card.toMap();
    return list;
}

PendingValue *UserPlansController::load(bool)
{
    return PendingValue::track(m_deps.users.updatePlans(true), this);
}

void UserPlansController::upgrade(qint64 type, qint64 upgradeType, qint64 amount)
{
    detached(_onUpgrade(type, upgradeType, amount), "plan upgrade");
}

QCoro::Task<PurchaseGate::Result> UserPlansController::_onUpgrade(qint64 type, qint64 upgradeType, qint64 amount)
{
    const QString target = UserPlanCard::upgradeName(upgradeType);
    if (target.isEmpty())
        co_return PurchaseGate::Result{.outcome = PurchaseGate::Outcome::Declined};
    PurchaseGate::Order order{
        .create = [rpc = &m_deps.rpc, type, upgradeType, amount] {
            return OrderProxy(*rpc).createUpgrade(type, upgradeType, amount);
        },
        .loadingText = kCreatingOrder,
        .refusals = {{kNotUpgradableCode, kNotUpgradable}},
        .name = QStringLiteral("升級套餐") + target,
        .amount = amount,
    };
    auto paying = m_gate->run(std::move(order));
    co_return co_await std::move(paying);
}
