#include "controllers/plans_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/pending_value.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/coupons_controller.h"
#include "controllers/home_controller.h"
#include "controllers/plan_texts.h"
#include "rpc/order_proxy.h"
#include "rpc/plan_proxy.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/detached.h"
#include "util/setting_keys.h"

#include <QDateTime>
#include <QPointer>

namespace {
// The plans screen asks for the coupons the server thinks fit a purchase.
constexpr qint64 kPurchaseCoupons = 0;

QVariantList partsList(const QList<PartCoupon> &parts)
{
    QVariantList list;
    for (const PartCoupon &part : parts)
        list << QVariant::fromValue(part);
    return list;
}
} // namespace

PlansController::PlansController(Deps deps, const QString &level, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_coupons(new CouponsController({m_deps.rpc, m_deps.settings}, this)),
      m_gate(new PurchaseGate(m_deps.gate, this)), m_planType(level)
{
}

PlansController *PlansController::create(ServiceRegistry &registry, const QString &level)
{
    const auto found = registry.findAll<Api, AppAlertDialog, AppInfo, SessionService, SettingService, VpnService,
                                        LoadingDialog, NoticeMessenger>();
    if (!found)
        return nullptr;
    auto &[api, alerts, appInfo, session, settings, vpn, loading, messenger] = *found;
    // The home controller goes at every sign-in and logout: looked up through a guard.
    const QPointer<HomeController> home = registry.find<HomeController>();
    auto *plans = new PlansController(
        {
            .rpc = controllerRpc(appInfo, session),
            .settings = settings,
            .gate = {.vpn = vpn, .alerts = alerts, .loading = loading, .messenger = messenger, .router = api.router()},
            .comparisonRows = [home] { return home ? home->comparisonRows() : QVariantList(); },
        },
        level);
    if (home)
        connect(home, &HomeController::comparisonRowsChanged, plans, &PlansController::comparisonRowsChanged);
    return plans;
}

QVariantList PlansController::plansList() const
{
    QVariantList list;
    for (const Plan &plan : m_plans)
        list << QVariant::fromValue(plan);
    return list;
}

QVariantMap PlansController::rankedCouponsMap() const
{
    QVariantMap map;
    for (auto it = m_ranked.cbegin(); it != m_ranked.cend(); ++it) {
        map.insert(QString::number(it.key()), QVariantMap{{QStringLiteral("usable"), partsList(it->usable)},
                                                          {QStringLiteral("unusable"), partsList(it->unusable)}});
    }
    return map;
}

QVariantList PlansController::couponsList() const
{
    return m_coupons->couponsList();
}

void PlansController::setCouponIndex(int index)
{
    if (index == m_couponIndex)
        return;
    m_couponIndex = index;
    emit couponIndexChanged();
}

void PlansController::setPlanType(const QString &code)
{
    if (code == m_planType)
        return;
    m_planType = code;
    emit planTypeChanged();
}

QVariantList PlansController::planTypesList() const
{
    QVariantList list;
    for (const PlanTabs::Tab &tab : m_planTypes)
        list << QVariantMap{{QStringLiteral("name"), tab.name}, {QStringLiteral("code"), tab.code}};
    return list;
}

QVariantList PlansController::comparisonRows() const
{
    return m_deps.comparisonRows();
}

PendingValue *PlansController::setFuture(PendingValue *future)
{
    PendingValue *previous = std::exchange(m_future, future);
    emit futureChanged();
    if (previous)
        previous->deleteLater();
    return future;
}

void PlansController::setReloading(bool reloading)
{
    if (reloading == m_reloading)
        return;
    m_reloading = reloading;
    emit reloadingChanged();
}

PendingValue *PlansController::load(bool forceRefresh)
{
    return setFuture(PendingValue::track(_load(forceRefresh), this));
}

void PlansController::reloadData()
{
    setFuture(PendingValue::track(_reload(), this));
}

QCoro::Task<bool> PlansController::_reload()
{
    QPointer<PlansController> self(this);
    setReloading(true);
    std::exception_ptr failure;
    bool value = false;
    try {
        value = co_await _load(true);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared whatever happened: a failed reload shows the error view with its retry.
    if (self)
        setReloading(false);
    if (failure)
        std::rethrow_exception(failure);
    co_return value;
}

QCoro::Task<bool> PlansController::_load(bool forceRefresh)
{
    QPointer<PlansController> self(this);
    auto coupons = m_coupons->loadAll(forceRefresh, kPurchaseCoupons);
    co_await std::move(coupons);
    if (!self)
        co_return false;
    auto listing = PlanProxy(m_deps.rpc).list(forceRefresh);
    QList<Plan> plans = co_await std::move(listing);
    if (!self)
        co_return false;
    m_plans = std::move(plans);
    emit plansChanged();
    applyPlanTypes(PlanTabs::select(m_plans, m_planType));
    m_ranked = CouponRanking::adjust(m_plans, m_coupons->coupons(), QDateTime::currentDateTimeUtc());
    emit rankedCouponsChanged();
    co_return false;
}

void PlansController::applyPlanTypes(const PlanTabs::Selection &selection)
{
    setPlanType(selection.planType);
    if (selection.tabs == m_planTypes)
        return;
    m_planTypes = selection.tabs;
    emit planTypesChanged();
    // The first time there is a choice of tabs, a user who never saw the comparison gets it.
    if (m_planTypes.size() > 1 && !m_compareOffered && !comparisonRows().isEmpty() &&
        !m_deps.settings.getBool(SettingKeys::planCompared).value_or(false)) {
        m_compareOffered = true;
        emit compareRequested();
    }
}

void PlansController::markCompared()
{
    m_deps.settings.setBool(SettingKeys::planCompared, true);
}

void PlansController::preBuy(qint64 planId)
{
    const auto it = m_ranked.constFind(planId);
    setCouponIndex(it != m_ranked.cend() && !it->usable.isEmpty() ? 0 : -1);
}

void PlansController::buy(const QVariant &plan, qint64 couponId)
{
    detached(_buy(plan.value<Plan>(), couponId), "purchase");
}

QCoro::Task<PurchaseGate::Result> PlansController::_buy(Plan plan, qint64 couponId)
{
    QPointer<PlansController> self(this);
    PurchaseGate::Order order{
        .create = [rpc = &m_deps.rpc, planId = plan.id, couponId] { return OrderProxy(*rpc).create(planId, couponId); },
        .loadingText = kCreatingOrder,
        .refusals = {{kNotFoundCode, kNotFound}},
        .name = plan.name,
        .amount = plan.price,
    };
    auto purchase = m_gate->run(std::move(order));
    const PurchaseGate::Result result = co_await std::move(purchase);
    // The plan or the coupon is gone: what the screen shows is out of date.
    if (self && result.outcome == PurchaseGate::Outcome::Refused && result.code == kNotFoundCode)
        reloadData();
    co_return result;
}

QString PlansController::titleText(const QVariant &plan)
{
    return PlanTexts::title(plan.value<Plan>());
}

QString PlansController::priceLine(qint64 price, qint64 validity)
{
    return PlanTexts::priceLine(price, validity);
}

QString PlansController::savedTag(qint64 saving)
{
    return PlanTexts::savedTag(saving);
}

QString PlansController::detailsText(const QVariant &plan)
{
    return PlanTexts::details(plan.value<Plan>());
}

QStringList PlansController::labelWords(const QString &label)
{
    return PlanTexts::labelWords(label);
}

QString PlansController::couponChoice(int usableCount, qint64 chosenSaving, bool chosen)
{
    return PlanTexts::couponChoice(usableCount, chosenSaving, chosen);
}

int PlansController::columnWidth(const QString &tabName)
{
    return PlanTexts::columnWidth(tabName);
}

bool PlansController::hasFeature(const QStringList &row, const QString &tabName)
{
    return PlanTexts::hasFeature(row, tabName);
}
