#include "controllers/website_navigator.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/service_registry.h"
#include "controllers/connect_controller.h"
#include "controllers/nodes_controller.h"
#include "services/node_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "app/api.h"
#include "app/node_permission.h"

#include <QCoroTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

namespace {
const QString kBusyText = QStringLiteral("正在連線...");
const QString kOpenDirectly = QStringLiteral("直接打開");
} // namespace

WebsiteNavigator::WebsiteNavigator(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    if (!m_deps.random)
        m_deps.random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    if (!m_deps.sleep) {
        m_deps.sleep = [](std::chrono::milliseconds delay) -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delay);
            co_await timer;
        };
    }
}

WebsiteNavigator *WebsiteNavigator::create(ServiceRegistry &registry)
{
    const auto found = registry.findAll<ConnectController, NodeService, UserService, VpnService, SettingService,
                                        AppAlertDialog, LoadingDialog, Api>();
    if (!found)
        return nullptr;
    auto &[connect, nodes, users, vpn, settings, alerts, loading, api] = *found;
    return new WebsiteNavigator({
        .connect = connect,
        .nodes = nodes,
        .users = users,
        .vpn = vpn,
        .settings = settings,
        .alerts = alerts,
        .loading = loading,
        .router = api.router(),
        .ensureNodeList = [&registry] { registry.ensure<NodesController>([&registry] { return NodesController::create(registry); }); },
    });
}

qint64 WebsiteNavigator::_judgeSwithNode(const Website &site, const QHash<qint64, Node> &nodesMap,
                                         const std::optional<UserPlan> &plan, qint64 currentId, const QDateTime &now,
                                         const std::function<int(int)> &random)
{
    if (site.nodes.isEmpty())
        return -1;
    QList<qint64> kept;
    for (const qint64 id : site.nodes) {
        const auto it = nodesMap.find(id);
        if (it != nodesMap.end() && !nodeRefusal(plan, *it, now))
            kept << id;
    }
    if (kept.isEmpty() || kept.contains(currentId))
        return -1;
    return kept.at(random(int(kept.size())));
}

void WebsiteNavigator::sheetOpened()
{
    if (m_deps.ensureNodeList)
        m_deps.ensureNodeList();
}

QCoro::Task<bool> WebsiteNavigator::_jumpDelay(bool connected)
{
    if (connected) {
        const bool wintun =
            m_deps.vpn.hasWintunMode() && m_deps.settings.getInt(SettingKeys::wintunMode).value_or(0) == 1;
        auto waiting = m_deps.sleep(wintun ? kWintunDelay : kProxyDelay);
        co_await std::move(waiting);
    }
    co_return connected;
}

QCoro::Task<bool> WebsiteNavigator::connectAndWait()
{
    auto connecting = m_deps.connect.switchVpn();
    const bool connected = co_await std::move(connecting);
    auto waiting = _jumpDelay(connected);
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> WebsiteNavigator::switchAndWait(Node node)
{
    QPointer<WebsiteNavigator> self(this);
    auto updating = m_deps.connect.updateNode(node);
    bool connected = co_await std::move(updating);
    if (!self)
        co_return false;
    if (!connected && m_deps.vpn.isStopped()) {
        auto connecting = m_deps.connect.switchVpn();
        connected = co_await std::move(connecting);
        if (!self)
            co_return false;
    }
    auto waiting = _jumpDelay(connected);
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> WebsiteNavigator::_jumptoUri(Website site)
{
    QPointer<WebsiteNavigator> self(this);
    const qint64 target = _judgeSwithNode(site, m_deps.nodes.nodesMap(), m_deps.users.currentPlanWithCache(),
                                          m_deps.nodes.current().id, m_deps.now(), m_deps.random);
    if (target == -1 && !m_deps.vpn.isStopped())
        co_return true;

    const bool connectFirst = target == -1;
    // Only an answer of one of the two buttons opens the site; dismissing opens nothing.
    auto asking = m_deps.alerts.show({
        .content = connectFirst ? QStringLiteral("連線VPN以打開此網站") : QStringLiteral("更換線路以打開此網站"),
        .title = connectFirst ? QStringLiteral("連線VPN？") : QStringLiteral("更換線路？"),
        .okLabel = connectFirst ? QStringLiteral("繼續") : QStringLiteral("更換"),
        .cancelLabel = kOpenDirectly,
    });
    const std::optional<bool> answer = co_await std::move(asking);
    if (!self || !answer)
        co_return false;
    if (!*answer)
        co_return true;
    // The access check comes first: a refused node opens nothing, even while a connect runs.
    if (connectFirst && !checkNodePermission(m_deps.nodes.current(), {m_deps.users, m_deps.alerts, m_deps.router}))
        co_return false;
    if (m_deps.connect.pending())
        co_return true;

    if (connectFirst) {
        auto busy = m_deps.loading.show(connectAndWait(), kBusyText);
        co_await std::move(busy);
    } else {
        auto busy = m_deps.loading.show(switchAndWait(m_deps.nodes.nodesMap().value(target)), kBusyText);
        co_await std::move(busy);
    }
    co_return true;
}

QCoro::QmlTask WebsiteNavigator::jump(const QVariant &site)
{
    return _jumptoUri(site.value<Website>());
}
