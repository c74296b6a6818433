#include "controllers/connect_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/node_permission.h"
#include "app/pending_value.h"
#include "app/router.h"
#include "controllers/banner_feed.h"
#include "controllers/node_access.h"
#include "controllers/plan_summary.h"
#include "rpc/node_proxy.h"
#include "rpc/system_proxy.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/setting_keys.h"

#include <QPointer>
#include <QQmlEngine>

namespace {
constexpr qint64 kTrialPlan = 4;
} // namespace

ConnectController::ConnectController(const ControllerContext &context, Hooks hooks, QObject *parent)
    : QObject(parent), m_context(context), m_hooks(std::move(hooks))
{
    m_notificationEnabled = m_context.settings.getBool(SettingKeys::connNotification).value_or(true);
    connect(&m_context.vpn, &VpnService::stateChanged, this, &ConnectController::stateChanged);
    connect(&m_context.vpn, &VpnService::nodeUnresponsive, this, [this] {
        m_context.messenger.showWithAction(kNodeUnresponsiveText, kSwitchNodeLabel, kNodesRoute);
    });
    connect(&m_context.nodes, &NodeService::currentChanged, this, &ConnectController::nodeChanged);
    connect(&m_context.users, &UserService::plansChanged, this, &ConnectController::planChanged);
    connect(&m_context.settings, &SettingService::changed, this, [this](const QString &key) {
        if (key == SettingKeys::proxyMode || key == SettingKeys::wintunMode || key == SettingKeys::websiteNav)
            emit settingsChanged();
    });
    // The tray shows the connected look exactly while the button does.
    connect(this, &ConnectController::stateChanged, this, [this] {
        const int shown = state();
        if (shown == m_shownState)
            return;
        m_shownState = shown;
        if (m_hooks.trayConnected)
            m_hooks.trayConnected(shown == int(ProxyState::connected));
    });
}

void ConnectController::onInit()
{
    updateData();
    _updateWebsite();
}

void ConnectController::onClose()
{
    cancelLocalNotification();
}

int ConnectController::state() const
{
    return m_pending ? int(ProxyState::connecting) : m_context.vpn.stateIndex();
}

QVariant ConnectController::nodeValue() const
{
    return QVariant::fromValue(m_context.nodes.current());
}

bool ConnectController::highSpeed() const
{
    const qint64 type = m_context.nodes.current().type;
    return type == 2 || type == 3;
}

QVariantList ConnectController::websitesList() const
{
    QVariantList list;
    for (const Website &site : m_websites)
        list << QVariant::fromValue(site);
    return list;
}

QString ConnectController::modeLabel() const
{
    if (m_context.vpn.hasWintunMode() && m_context.settings.getInt(SettingKeys::wintunMode).value_or(0) == 1)
        return QStringLiteral("透明代理");
    return m_context.settings.getInt(SettingKeys::proxyMode).value_or(0) == 1 ? QStringLiteral("智能代理")
                                                                            : QStringLiteral("全局代理");
}

bool ConnectController::websiteSwitch() const
{
    return m_context.settings.getInt(SettingKeys::websiteNav).value_or(1) != 0;
}

std::optional<UserPlan> ConnectController::plan() const
{
    return m_context.users.currentPlanWithCache();
}

double ConnectController::dataUsed() const
{
    const auto current = plan();
    return current ? current->used() : 0.0;
}

QString ConnectController::dataNumber() const
{
    const auto current = plan();
    return current ? PlanSummary::remainingData(current->available()).number : QString();
}

QString ConnectController::dataUnit() const
{
    const auto current = plan();
    return current ? PlanSummary::remainingData(current->available()).unit : QString();
}

QString ConnectController::planName() const
{
    const auto current = plan();
    return current ? current->name() : QString();
}

QVariantMap ConnectController::timeLeft() const
{
    const auto current = plan();
    if (!current)
        return {};
    const PlanSummary::TimeLeft left = PlanSummary::timeLeft(*current, m_hooks.now());
    return {{QStringLiteral("caption"), left.caption}, {QStringLiteral("number"), left.number},
            {QStringLiteral("unit"), left.unit},       {QStringLiteral("elapsed"), left.elapsed},
            {QStringLiteral("live"), left.live}};
}

void ConnectController::updateData()
{
    auto *previous = m_future;
    m_future = PendingValue::track(_ensureNode(), this);
    emit futureChanged();
    if (previous)
        previous->deleteLater();
}

qint64 ConnectController::storedNodeId() const
{
    return m_context.settings.getInt(SettingKeys::nodeId).value_or(0);
}

bool ConnectController::permitted(const std::optional<Node> &node) const
{
    return checkNodePermission(node, {m_context.users, m_context.alerts, m_context.router});
}

void ConnectController::setPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit pendingChanged();
    emit stateChanged();
}

QCoro::Task<Node> ConnectController::_ensureNode()
{
    QPointer<ConnectController> self(this);
    const std::optional<UserPlan> current = plan();
    if (m_context.nodes.current().id == 0 || (storedNodeId() == 0 && (!current || current->type != kTrialPlan))) {
        auto asking = NodeProxy(m_context.rpc).recommended();
        const std::optional<Node> recommended = co_await std::move(asking);
        if (!self)
            co_return Node::smartRoute();
        m_context.nodes.setCurrent(recommended);
    }
    co_return m_context.nodes.current();
}

QCoro::Task<std::optional<UserPlan>> ConnectController::_ensurePlan()
{
    QPointer<ConnectController> self(this);
    const std::optional<UserPlan> current = m_context.users.currentPlan();
    if (!current || current->type == kTrialPlan) {
        auto refreshing = m_context.users.updatePlans();
        co_await std::move(refreshing);
        if (!self)
            co_return std::nullopt;
    }
    co_return m_context.users.currentPlan();
}

QCoro::Task<bool> ConnectController::switchVpn()
{
    // The button is disabled meanwhile; a tap that still gets through neither starts a second
    // sequence nor tears down the connection being made.
    if (m_pending)
        co_return false;
    if (m_context.vpn.state() == ProxyState::disconnected) {
        auto connecting = _connect();
        co_return co_await std::move(connecting);
    }
    auto stopping = m_context.vpn.disconnect();
    co_return co_await std::move(stopping);
}

QCoro::Task<bool> ConnectController::updateNode(std::optional<Node> node)
{
    QPointer<ConnectController> self(this);
    const qint64 before = m_context.nodes.current().id;
    m_context.nodes.setCurrent(node);
    if (m_context.nodes.current().id != before && m_context.vpn.state() != ProxyState::disconnected) {
        auto stopping = m_context.vpn.disconnect();
        co_await std::move(stopping);
        if (!self)
            co_return false;
        auto connecting = _connect();
        co_return co_await std::move(connecting);
    }
    co_return false;
}

QCoro::Task<bool> ConnectController::_connect()
{
    if (storedNodeId() != 0 && !permitted(m_context.nodes.current()))
        co_return false;
    QPointer<ConnectController> self(this);
    setPending(true);
    bool result = false;
    try {
        auto running = runConnect();
        result = co_await std::move(running);
    } catch (...) {
        if (self)
            setPending(false);
        throw;
    }
    if (self)
        setPending(false);
    co_return result;
}

// The connect sequence after pending is set; the caller clears it on every way out.
QCoro::Task<bool> ConnectController::runConnect()
{
    QPointer<ConnectController> self(this);
    Api &api = m_context.api;
    const qint64 nodeId = storedNodeId();

    auto planning = api.requestGuard([this, &api] { return api.sessionGuard([this] { return _ensurePlan(); }); });
    co_await std::move(planning);
    if (!self)
        co_return false;
    if (nodeId != 0 && !permitted(m_context.nodes.current()))
        co_return false;

    auto resolving = api.requestGuard([this, &api] { return api.sessionGuard([this] { return _ensureNode(); }); });
    const std::optional<Node> answered = co_await std::move(resolving);
    if (!self)
        co_return false;
    if (!permitted(answered))
        co_return false;
    if (!answered) {
        m_context.messenger.show(kNoNodeText);
        co_return false;
    }
    const Node node = m_context.nodes.current();
    if (node.id == 0) {
        m_context.messenger.show(kNoRecommendationText);
        co_return false;
    }

    bool prepared = false;
    try {
        auto preparing = m_context.vpn.prepare();
        prepared = co_await std::move(preparing);
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "prepare failed:" << e.what();
        if (self)
            m_context.messenger.show(kPrepareFailedText);
        co_return false;
    }
    if (!self || !prepared)
        co_return false;

    auto acquiring = acquireLink(node);
    const std::optional<QString> link = co_await std::move(acquiring);
    if (!self || !link)
        co_return false;
    if (link->isEmpty()) {
        m_context.messenger.show(kNoLinkText);
        co_return false;
    }

    const ProxyMode mode =
        m_context.settings.getInt(SettingKeys::proxyMode).value_or(0) == 1 ? ProxyMode::smart : ProxyMode::all;
    auto connecting = m_context.vpn.connect(*link, mode);
    co_return co_await std::move(connecting);
}

// The node's link: empty when the answer has none, none after a failure that was announced.
QCoro::Task<std::optional<QString>> ConnectController::acquireLink(Node node)
{
    auto acquiring = NodeAccessRequest::acquire(m_context.api, m_context.rpc, m_context.messenger, node, this);
    const std::optional<NodeAccess> access = co_await std::move(acquiring);
    if (!access)
        co_return std::nullopt;
    co_return QString(access->uri);
}

bool ConnectController::syncNotificationPermission(bool enabled)
{
    if (enabled && m_hooks.requestNotifications)
        enabled = m_hooks.requestNotifications();
    m_notificationEnabled = enabled;
    m_context.settings.setBool(SettingKeys::connNotification, enabled);
    emit notificationEnabledChanged();
    return enabled;
}

void ConnectController::cancelLocalNotification()
{
    if (m_hooks.cancelNotifications)
        m_hooks.cancelNotifications();
}

QCoro::Task<void> ConnectController::_updateWebsite()
{
    QPointer<ConnectController> self(this);
    m_websites.clear();
    emit websitesChanged();
    auto fetching = m_context.api.requestGuard([&rpc = m_context.rpc] { return SystemProxy(rpc).websites(); }, true);
    const std::optional<QList<Website>> sites = co_await std::move(fetching);
    if (!self || !sites)
        co_return;
    m_websites = *sites;
    emit websitesChanged();
}

QCoro::QmlTask ConnectController::tapConnect()
{
    return switchVpn();
}

QCoro::QmlTask ConnectController::pickNode(const QVariant &node)
{
    return updateNode(node.value<Node>());
}

BannerFeed *ConnectController::bannerFeed(QObject *owner)
{
    const KivoRpcContext &rpc = m_context.rpc;
    auto *feed = new BannerFeed([&rpc] { return SystemProxy(rpc).ads(); }, BannerFeed::kRefreshInterval, owner);
    // Its owner deletes it, never the script engine.
    QQmlEngine::setObjectOwnership(feed, QQmlEngine::CppOwnership);
    return feed;
}
