#include "proxy/http_proxy.h"

#include "platform/platform.h"
#include "platform/tool_output.h"
#include "proxy/server/pac_server.h"
#include "proxy/server/proxy_server.h"
#include "proxy/server/server_error.h"
#include "util/detached.h"

#include <QHostAddress>
#include <QPointer>

namespace {

const QString kFailure = QStringLiteral("連線斷開:");

// The failure notice of a step result r ≤ 0 under the given code prefix ("101" + 1 = 1011).
QString stepFailure(const QString &codePrefix, int result)
{
    return kFailure + codePrefix + QString::number(-result);
}

} // namespace

HttpProxy::HttpProxy(StateCallback onState, Messenger &messenger, Environment environment)
    : Proxy(std::move(onState), messenger), m_env(std::move(environment))
{
    m_statusTimer.setInterval(m_env.statusInterval);
    QObject::connect(&m_statusTimer, &QTimer::timeout, &m_statusTimer, [this] { _checkStatus(); });
}

HttpProxy::~HttpProxy() = default;

QHostAddress HttpProxy::listenAddress() const
{
    return QHostAddress(m_shared ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost);
}

QString HttpProxy::profileUri() const
{
    return m_profile ? m_profile->uri() : QString();
}

QCoro::Task<bool> HttpProxy::prepare()
{
    const int value = co_await _choosePorts();
    if (value < 0)
        _setState(state(), stepFailure(QStringLiteral("101"), value));
    co_return value > 0;
}

QCoro::Task<int> HttpProxy::_choosePorts()
{
    const std::function<bool(int)> busy = co_await m_env.platform.tools().portTaken();
    if (!busy)
        co_return 1;
    const int configured = m_env.configuredSocksPort ? qMax(0, m_env.configuredSocksPort()) : 0;
    for (int i = kFirstPort; i < kPortLimit; ++i) {
        if (busy(i) || busy(i + 1))
            continue;
        if (configured ? configured == i || configured == i + 1 : busy(i + 2))
            continue;
        m_httpPort = i;
        m_pacPort = i + 1;
        m_socksPort = configured ? configured : i + 2;
        co_return 2;
    }
    co_return -1;
}

QCoro::Task<bool> HttpProxy::connect(QString link, ProxyMode mode)
{
    if (state() == ProxyState::connecting || state() == ProxyState::disconnecting)
        co_return false;
    if (state() == ProxyState::connected)
        co_await disconnect();
    _setState(ProxyState::connecting);
    const QString failure = co_await _bringUp(std::move(link), mode);
    if (!failure.isEmpty()) {
        co_await _tearDown();
        _setState(ProxyState::disconnected, failure);
    }
    co_return state() == ProxyState::connected;
}

QCoro::Task<QString> HttpProxy::_bringUp(QString link, ProxyMode mode)
{
    co_await _rememberUserProxy();
    co_await _killAll();
    if (!m_profile || m_profile->uri() != link)
        m_profile = Profile::parse(link, m_env.clock);
    if (!m_profile)
        co_return kFailure + QStringLiteral("1030");

    // A restart that completes after this run was stopped must not take a later run's place.
    const QPointer<QObject> alive(&m_lifetime);
    const int run = ++m_clientRun;
    m_shared = m_env.shareWithLan && m_env.shareWithLan();
    // Named, not temporaries of the co_await: g++ 12 destroys those twice.
    const Command client = m_env.platform.helpers().ssLocal(*m_profile, m_socksPort, m_shared);
    const Shell::RestartCallback onRestart = [this, alive, run](ProcessHandle next) {
        if (alive && run == m_clientRun)
            _onClientRestarted(std::move(next));
    };
    m_ssLocal = co_await m_env.platform.shell()._startShell(client, onRestart, m_ssLocalBudget);
    if (!m_ssLocal)
        co_return kFailure + QStringLiteral("1031");

    m_proxyServer = std::make_unique<ProxyServer>(quint16(m_httpPort), QHostAddress(QHostAddress::LocalHost),
                                                  quint16(m_socksPort));
    m_proxyServer->setAddress(listenAddress());
    QObject::connect(&m_proxyServer->health(), &UpstreamHealth::silent, &m_proxyServer->health(),
                     [this] { _reportNodeUnresponsive(); });
    try {
        m_proxyServer->start();
    } catch (const ServerStartError &) {
        m_proxyServer.reset();
        co_return kFailure + QStringLiteral("1032");
    }

    if (const int applied = co_await _setProxyMode(mode); applied <= 0)
        co_return stepFailure(QStringLiteral("1033"), applied);
    if (const int verified = co_await _checkProxyModeStatus(false); verified <= 0)
        co_return stepFailure(QStringLiteral("1034"), verified);
    if (!m_ssLocal)
        co_return kFailure + QStringLiteral("1035");

    _setState(ProxyState::connected);
    m_statusTimer.start();
    co_return QString();
}

void HttpProxy::_onClientRestarted(ProcessHandle next)
{
    if (!m_ssLocal)
        return; // stopped by us meanwhile; dropping next ends it
    m_ssLocal = std::move(next);
    if (!m_ssLocal)
        detached(disconnect(kFailure + QStringLiteral("1022")), "disconnect after helper failure");
}

QCoro::Task<bool> HttpProxy::disconnect(QString message)
{
    if (state() != ProxyState::connected)
        co_return true;
    _setState(ProxyState::disconnecting);
    m_statusTimer.stop();
    co_await _tearDown();
    _setState(ProxyState::disconnected, message);
    co_return true;
}

QCoro::Task<> HttpProxy::_tearDown()
{
    co_await _restoreUserProxy();
    _stopProxyServer();
    _stopPacServer();
    co_await _stopClient();
}

QCoro::Task<bool> HttpProxy::setMode(ProxyMode mode)
{
    if (state() != ProxyState::connected)
        co_return true;
    if (const int applied = co_await _setProxyMode(mode); applied < 0) {
        const QString failure = stepFailure(QStringLiteral("101"), applied);
        co_await disconnect(failure);
        co_return false;
    }
    co_return true;
}

QCoro::Task<int> HttpProxy::_setProxyMode(ProxyMode mode)
{
    if (mode == ProxyMode::all) {
        _stopPacServer();
    } else if (!m_pacServer) {
        auto server = std::make_unique<PacServer>(quint16(m_pacPort), quint16(m_socksPort), m_env.rulesDirectory);
        server->setAddress(listenAddress());
        try {
            server->start();
        } catch (const ServerStartError &) {
            co_return -1;
        }
        m_pacServer = std::move(server);
    }
    co_return co_await _applySetter();
}

// Points the system proxy at the PAC file when the PAC server runs, else at the HTTP proxy.
QCoro::Task<int> HttpProxy::_applySetter()
{
    const HelperCommands &helpers = m_env.platform.helpers();
    const Command setter = m_pacServer ? helpers.sysproxyPac(m_pacServer->pacUrl()) : helpers.sysproxyGlobal(m_httpPort);
    co_return co_await m_env.platform.shell()._runShell(setter) == 0 ? 1 : -2;
}

QCoro::Task<int> HttpProxy::_checkProxyModeStatus(bool repair)
{
    const QPointer<QObject> alive(&m_lifetime);
    const Command query = m_env.platform.helpers().sysproxyQuery();
    const auto status = ToolOutput::parseSysproxyQuery(co_await m_env.platform.shell()._runShellRet(query));
    if (!alive)
        co_return -2;
    if (!status.complete())
        co_return -1;
    // A first line that is not a number is no proxy type of ours.
    const std::optional<int> flag = status.flag();
    int result = -3;
    if (m_proxyServer && !m_pacServer && flag == 3)
        result = status.server() == QStringLiteral("127.0.0.1:") + QString::number(m_httpPort) ? 1 : -4;
    else if (m_proxyServer && m_pacServer && flag == 5)
        result = status.pacAddress() == m_pacServer->pacUrl() ? 1 : -4;
    if (state() == ProxyState::disconnected)
        co_return -2;
    // Only a live connection is repaired: a teardown under way has put back, or is about to put
    // back, the user's setting, and re-applying now would leave the system proxy on a closed port.
    if (repair && result < 1 && state() == ProxyState::connected) {
        result = co_await _applySetter() == 1 ? 1 : -5;
        if (alive && state() != ProxyState::connected && state() != ProxyState::connecting)
            co_await _restoreUserProxy(); // a teardown overtook the repair
    }
    co_return result;
}

void HttpProxy::_checkStatus()
{
    const qint64 remaining = m_profile ? m_profile->duration() : 0;
    if (remaining == 0) {
        detached(disconnect(), "disconnect at link expiry"); // the link's validity is used up
        return;
    }
    if (m_profile->reconnect()) {
        if (m_env.renewLink)
            m_env.renewLink();
        return;
    }
    detached(_checkProxyModeStatus(true), "system proxy check");
    m_ssLocalBudget.reset();
}

// Before the first change of a connect. A setting of ours was left by a run that died
// connected: what was remembered then stays the user's.
QCoro::Task<> HttpProxy::_rememberUserProxy()
{
    const Command query = m_env.platform.helpers().sysproxyQuery();
    const auto status = ToolOutput::parseSysproxyQuery(co_await m_env.platform.shell()._runShellRet(query));
    m_userProxy = UserSystemProxy::from(status);
    if (m_userProxy)
        m_env.userProxyStore.remember(*m_userProxy);
    else
        m_userProxy = m_env.userProxyStore.recall();
}

// The user's setting stays in memory: a repair overtaken by this teardown puts it back again.
QCoro::Task<bool> HttpProxy::_restoreUserProxy()
{
    const QPointer<QObject> alive(&m_lifetime);
    const bool restored = co_await restoreUserSystemProxy(m_env.platform.shell(), m_env.platform.helpers(), m_userProxy);
    if (restored && alive)
        m_env.userProxyStore.forget();
    co_return restored;
}

QCoro::Task<> HttpProxy::_killAll()
{
    co_await m_env.platform.tools().killImage(HelperCommands::kSsLocalImage);
}

// The servers stop listening when destroyed.
void HttpProxy::_stopProxyServer()
{
    m_proxyServer.reset();
}

void HttpProxy::_stopPacServer()
{
    m_pacServer.reset();
}

QCoro::Task<> HttpProxy::_stopClient()
{
    if (m_ssLocal)
        m_ssLocal->kill();
    m_ssLocal.reset();
    m_ssLocalBudget.reset();
    co_await _killAll();
}
