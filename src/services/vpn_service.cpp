#include "services/vpn_service.h"

#include "services/node_link_source.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "util/detached.h"

#include <QJsonValue>
#include <QLoggingCategory>
#include <QPointer>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcVpn, "vpn")

VpnService::VpnService(SettingService &settings, const Modes &modes, NodeLinkSource *links, QObject *parent)
    : QObject(parent), m_links(links)
{
    const Proxy::StateCallback onState = [this](ProxyState state) { _onStateChanged(state); };
    if (modes.makeWintunProxy)
        m_wintunProxy = modes.makeWintunProxy(onState, *this);
    if (modes.makeHttpProxy)
        m_httpProxy = modes.makeHttpProxy(onState, *this);
    for (Proxy *mode : {m_wintunProxy.get(), m_httpProxy.get()}) {
        if (mode)
            mode->setNodeUnresponsiveCallback([this] { emit nodeUnresponsive(); });
    }
    if (m_httpProxy)
        QCoro::connect(m_httpProxy->getState(), this, [this](ProxyState state) { _onStateChanged(state); });
    m_wintunActive = hasWintunMode() && settings.getInt(SettingKeys::wintunMode).value_or(0) == 1;
    m_activeProxyMode = settings.getInt(SettingKeys::proxyMode).value_or(0) == 1 ? ProxyMode::smart : ProxyMode::all;
}

VpnService::~VpnService() = default;

void VpnService::_onStateChanged(ProxyState state)
{
    const int index = int(state);
    if (index < 0 || index > 3)
        state = ProxyState::disconnected;
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

QCoro::Task<bool> VpnService::prepare()
{
    Proxy *mode = active();
    if (m_switching || !mode)
        co_return false;
    co_return co_await mode->prepare();
}

QCoro::Task<bool> VpnService::connect(QString link, ProxyMode mode)
{
    Proxy *proxy = active();
    if (m_switching || !proxy)
        co_return false;
    co_return co_await proxy->connect(link, mode);
}

QCoro::Task<bool> VpnService::disconnect()
{
    Proxy *mode = active();
    if (m_state == ProxyState::disconnected || m_switching || !mode)
        co_return false;
    co_return co_await mode->disconnect();
}

QCoro::Task<std::pair<bool, QString>> VpnService::_acquireLink()
{
    if (!m_links)
        co_return std::pair{false, QString()};
    QJsonObject answer;
    try {
        answer = co_await m_links->acquireCurrent();
    } catch (const std::exception &error) {
        qCWarning(lcVpn) << "acquire failed:" << error.what();
        co_return std::pair{false, QString()};
    } catch (...) {
        qCWarning(lcVpn) << "acquire failed";
        co_return std::pair{false, QString()};
    }
    const QJsonValue uri = answer.value(QStringLiteral("uri"));
    if (uri.isUndefined() || uri.isNull())
        co_return std::pair{true, QString()};
    if (!uri.isString())
        co_return std::pair{false, QString()};
    co_return std::pair{true, uri.toString()};
}

QCoro::Task<bool> VpnService::reconnect(bool acquireNew)
{
    QString link;
    if (acquireNew) {
        const auto [ok, fresh] = co_await _acquireLink();
        if (!ok)
            co_return false;
        link = fresh;
    }
    if (m_state != ProxyState::connected)
        co_return false;
    if (!co_await disconnect())
        co_return false;
    if (!co_await prepare())
        co_return false;
    if (link.isEmpty()) {
        Proxy *mode = active();
        link = mode ? mode->profileUri() : QString();
    }
    if (link.isEmpty())
        co_return false;
    co_return co_await connect(link, m_activeProxyMode);
}

int VpnService::socksPort() const
{
    const Proxy *mode = active();
    return isConnected() && mode ? mode->socksPort() : 0;
}

int VpnService::httpPort() const
{
    const Proxy *mode = active();
    return isConnected() && mode ? mode->httpPort() : 0;
}

QCoro::Task<> VpnService::proxyMode(ProxyMode mode)
{
    m_activeProxyMode = mode;
    // Two overlapping changes could leave the system proxy on a PAC server the other one stopped:
    // the change under way applies the latest request after its own.
    if (m_applyingMode)
        co_return;
    const QPointer<VpnService> self(this);
    m_applyingMode = true;
    std::optional<ProxyMode> applied;
    while (applied != m_activeProxyMode && m_state != ProxyState::disconnected && !m_wintunActive && m_httpProxy) {
        applied = m_activeProxyMode;
        co_await m_httpProxy->setMode(*applied);
        if (!self)
            co_return;
    }
    m_applyingMode = false;
}

QCoro::Task<bool> VpnService::resetSmartMode()
{
    if (m_state != ProxyState::connected || m_activeProxyMode != ProxyMode::smart)
        co_return false;
    co_await proxyMode(ProxyMode::all);
    co_await proxyMode(ProxyMode::smart);
    co_return true;
}

QCoro::Task<> VpnService::wintunMode(bool enabled)
{
    if (enabled && !hasWintunMode())
        co_return;
    if (m_switching) {
        m_pendingSwitch = enabled;
        co_return;
    }
    std::optional<bool> next = enabled;
    while (next) {
        co_await _switchTo(*next);
        next = std::exchange(m_pendingSwitch, std::nullopt);
    }
}

QCoro::Task<> VpnService::_switchTo(bool enabled)
{
    if (enabled == m_wintunActive)
        co_return;
    QString link;
    if (Proxy *from = active(); from && co_await from->getState() == ProxyState::connected) {
        m_switching = true;
        link = from->profileUri();
        co_await from->disconnect();
    }
    m_wintunActive = enabled;
    if (Proxy *to = active(); m_switching && to && !link.isEmpty()) {
        // A failing connect reports its own code.
        co_await to->prepare();
        co_await to->connect(link, m_activeProxyMode);
    }
    m_switching = false;
}

void VpnService::renewApiRoutes()
{
    if (m_wintunProxy)
        detached(m_wintunProxy->setMode(m_activeProxyMode), "API route renewal");
}

void VpnService::onClose()
{
    m_httpProxy.reset();
    m_wintunProxy.reset();
}
