#include "controllers/website_navigator.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/node_permission.h"
#include "controllers/connect_controller.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/setting_keys.h"

#include <QCoroTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

namespace {
const QString kBusyText = QStringLiteral("正在連線...");
const QString kOpenDirectly = QStringLiteral("直接打開");
} // namespace

WebsiteNavigator::WebsiteNavigator(const ControllerContext &context, ConnectController *connect, Hooks hooks,
                                   QObject *parent)
    : QObject(parent), m_context(context), m_connect(connect), m_hooks(std::move(hooks))
{
    if (!m_hooks.random)
        m_hooks.random = [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
    if (!m_hooks.sleep) {
        m_hooks.sleep = [](std::chrono::milliseconds delay) -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delay);
            co_await timer;
        };
    }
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
    if (m_hooks.ensureNodeList)
        m_hooks.ensureNodeList();
}

QCoro::Task<bool> WebsiteNavigator::_jumpDelay(bool connected)
{
    if (connected) {
        const bool wintun =
            m_context.vpn.hasWintunMode() && m_context.settings.getInt(SettingKeys::wintunMode).value_or(0) == 1;
        // A copy: the wait must not depend on this object outliving it.
        const auto sleep = m_hooks.sleep;
        auto waiting = sleep(wintun ? kWintunDelay : kProxyDelay);
        co_await std::move(waiting);
    }
    co_return connected;
}

QCoro::Task<bool> WebsiteNavigator::connectAndWait()
{
    QPointer<WebsiteNavigator> self(this);
    QPointer<ConnectController> connect = m_connect;
    if (!connect)
        co_return false;
    auto connecting = connect->switchVpn();
    const bool connected = co_await std::move(connecting);
    if (!self)
        co_return false;
    auto waiting = _jumpDelay(connected);
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> WebsiteNavigator::switchAndWait(Node node)
{
    QPointer<WebsiteNavigator> self(this);
    QPointer<ConnectController> connect = m_connect;
    if (!connect)
        co_return false;
    auto updating = connect->updateNode(node);
    bool connected = co_await std::move(updating);
    if (!self || !connect)
        co_return false;
    if (!connected && m_context.vpn.isStopped()) {
        auto connecting = connect->switchVpn();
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
    const qint64 target = _judgeSwithNode(site, m_context.nodes.nodesMap(), m_context.users.currentPlanWithCache(),
                                          m_context.nodes.current().id, m_hooks.now(), m_hooks.random);
    if (target == -1 && !m_context.vpn.isStopped())
        co_return true;

    const bool connectFirst = target == -1;
    // Only an answer of one of the two buttons opens the site; dismissing opens nothing.
    auto asking = m_context.alerts.show({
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
    if (connectFirst && !checkNodePermission(m_context.nodes.current(), {m_context.users, m_context.alerts, m_context.router}))
        co_return false;
    // The home screen's controllers went (sign-in or logout) while the question was open.
    if (!m_connect)
        co_return false;
    if (m_connect->pending())
        co_return true;

    LoadingDialog &loading = m_context.loading;
    if (connectFirst) {
        auto busy = loading.show(connectAndWait(), kBusyText);
        co_await std::move(busy);
    } else {
        auto busy = loading.show(switchAndWait(m_context.nodes.nodesMap().value(target)), kBusyText);
        co_await std::move(busy);
    }
    co_return true;
}

QCoro::QmlTask WebsiteNavigator::jump(const QVariant &site)
{
    return _jumptoUri(site.value<Website>());
}
