#include "proxy/wintun_proxy.h"

#include "platform/platform.h"
#include "platform/tool_output.h"
#include "proxy/proxy_log.h"
#include "proxy/route_ledger.h"
#include "util/detached.h"

#include <QCoroTimer>
#include <QPointer>
#include <algorithm>

namespace {

const QString kFailure = QStringLiteral("連線斷開:");

// The failure notice of a step result r ≤ 0 under the given code prefix ("1032" + 3 = 10323).
QString stepFailure(const QString &codePrefix, int result)
{
    return kFailure + codePrefix + QString::number(-result);
}

// Kills a supervised helper by its handle and forgets it, with a full budget for the next run.
void stopHelper(ProcessHandle &helper, Counter &budget)
{
    if (helper)
        helper->kill();
    helper.reset();
    budget.reset();
}

} // namespace

WintunProxy::WintunProxy(StateCallback onState, Messenger &messenger, Environment environment)
    : Proxy(std::move(onState), messenger), m_env(std::move(environment))
{
    m_statusTimer.setInterval(m_env.statusInterval);
    QObject::connect(&m_statusTimer, &QTimer::timeout, &m_statusTimer, [this] { _checkStatus(); });
    m_addrTimer.setInterval(m_env.addressInterval);
    QObject::connect(&m_addrTimer, &QTimer::timeout, &m_addrTimer,
                     [this] { detached(_latestAddr(m_run), "interface address refresh"); });
}

WintunProxy::~WintunProxy() = default;

QString WintunProxy::profileUri() const
{
    return m_profile ? m_profile->uri() : QString();
}

bool WintunProxy::_current(int run) const
{
    return run == m_run && (state() == ProxyState::connecting || state() == ProxyState::connected);
}

QCoro::Task<bool> WintunProxy::prepare()
{
    const QPointer<QObject> alive(&m_lifetime);
    const QString table = co_await m_env.platform.tools().routeTable();
    if (!alive)
        co_return false;
    if (const auto found = ToolOutput::defaultGateway(table, kTunnelGateway))
        m_gateway = *found;
    const int value = co_await _choosePort();
    if (!alive)
        co_return false;
    if (value < 0)
        _setState(state(), stepFailure(QStringLiteral("101"), value));
    co_return value > 0;
}

QCoro::Task<int> WintunProxy::_choosePort()
{
    const QString listing = co_await m_env.platform.tools().tcpTable();
    if (listing.isEmpty())
        co_return 1;
    // A configured port is taken as it is, busy or not.
    if (const int configured = m_env.configuredSocksPort ? m_env.configuredSocksPort() : 0; configured > 0) {
        m_socksPort = configured;
        co_return 1;
    }
    for (int port = kFirstSocksPort; port <= kLastSocksPort; ++port) {
        if (!ToolOutput::mentionsPort(listing, port)) {
            m_socksPort = port;
            co_return 1;
        }
    }
    co_return -1;
}

QCoro::Task<bool> WintunProxy::connect(QString link, ProxyMode)
{
    if (state() == ProxyState::connecting || state() == ProxyState::disconnecting)
        co_return false;
    if (state() == ProxyState::connected) {
        const QString noNotice; // named: g++ 12 destroys a default argument of a co_await call twice
        co_await disconnect(noNotice);
    }
    _setState(ProxyState::connecting);
    const int run = ++m_run;
    const QString failure = co_await _bringUp(std::move(link), run);
    if (!failure.isEmpty()) {
        co_await _stopProxyServer();
        co_await _stopSsrLocal();
        _setState(ProxyState::disconnected, failure);
    }
    co_return state() == ProxyState::connected;
}

QCoro::Task<QString> WintunProxy::_bringUp(QString link, int run)
{
    co_await _killAll();
    if (!m_profile || m_profile->uri() != link)
        m_profile = Profile::parse(link, m_env.clock);
    if (!m_profile)
        co_return kFailure + QStringLiteral("1030");

    // Named, not temporaries of the co_await: g++ 12 destroys those twice.
    const Command client = m_env.platform.helpers().ssLocal(*m_profile, m_socksPort);
    const Shell::RestartCallback onRestart = _restartCallback(&WintunProxy::m_ssLocal, QStringLiteral("1022"), run);
    m_ssLocal = co_await m_env.platform.shell()._startShell(client, onRestart, m_ssLocalBudget);
    if (!m_ssLocal)
        co_return kFailure + QStringLiteral("1031");
    if (const int result = co_await _startProxyServer(run); result <= 0)
        co_return stepFailure(QStringLiteral("1032"), result);
    if (!co_await _setApiIps(run))
        co_return kFailure + QStringLiteral("1033");
    if (!m_ssLocal || !m_tun2socks || !m_dnsForwarder)
        co_return kFailure + QStringLiteral("1034");

    _setState(ProxyState::connected);
    m_statusTimer.start();
    detached(_latestAddr(run), "interface address refresh");
    m_addrTimer.start();
    co_return QString();
}

QCoro::Task<int> WintunProxy::_startProxyServer(int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    Shell &shell = m_env.platform.shell();
    const HelperCommands &helpers = m_env.platform.helpers();

    // Our own client must be the one listening: a stranger on a configured port would get
    // all the traffic, and a port seen only as another connection's far end is no listener.
    const Check clientListens = [this](const QString &netstat) {
        return m_ssLocal && ToolOutput::listenerPids(netstat, m_socksPort).contains(m_ssLocal->processId());
    };
    if (!co_await _cycCheck(Listing::tcp, clientListens, kListenTries, run))
        co_return -1;

    Command tunnel = helpers.tun2socks(m_socksPort);
    if (!m_env.appFilterPath.isEmpty()) {
        const QString routes = co_await m_env.platform.tools().routeTable();
        if (!alive || !_current(run))
            co_return -2;
        tunnel.environment.insert(QStringLiteral("KIVO_APP_FILTER"), m_env.appFilterPath);
        if (const auto source = ToolOutput::defaultRouteInterface(routes, m_gateway))
            tunnel.environment.insert(QStringLiteral("KIVO_DIRECT_SOURCE"), *source);
    }
    const Shell::RestartCallback onTunnelRestart =
        _restartCallback(&WintunProxy::m_tun2socks, QStringLiteral("1023"), run);
    m_tun2socks = co_await shell._startShell(tunnel, onTunnelRestart, m_tun2socksBudget);
    if (!m_tun2socks)
        co_return -2;

    if (!co_await _routeNode(run))
        co_return -3;

    const Check adapterListed = [](const QString &ipconfig) { return ToolOutput::listsAdapter(ipconfig, kAdapter); };
    if (!co_await _cycCheck(Listing::adapters, adapterListed, kAdapterTries, run))
        co_return -4;

    if (!co_await _configureAdapter(run))
        co_return -5;

    const Command forwarder = helpers.dnsForwarder();
    const Shell::RestartCallback onForwarderRestart =
        _restartCallback(&WintunProxy::m_dnsForwarder, QStringLiteral("1024"), run);
    m_dnsForwarder = co_await shell._startShell(forwarder, onForwarderRestart, m_dnsForwarderBudget);
    if (!m_dnsForwarder)
        co_return -5;
    detached(_cycClean(run), "DNS cache clean-up");
    co_return 1;
}

QCoro::Task<QString> WintunProxy::_listing(Listing listing)
{
    SystemTools &tools = m_env.platform.tools();
    switch (listing) {
    case Listing::tcp:
        co_return co_await tools.tcpTable();
    case Listing::adapters:
        co_return co_await tools.adapters();
    case Listing::routes:
        break;
    }
    co_return co_await tools.routeTable();
}

QCoro::Task<bool> WintunProxy::_cycCheck(Listing listing, Check check, int tries, int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    for (int pass = 0; pass < tries; ++pass) {
        co_await QCoro::sleepFor(m_env.pollInterval);
        if (!alive || !_current(run))
            co_return false;
        const QString output = co_await _listing(listing);
        if (!alive || !_current(run))
            co_return false;
        if (check(output))
            co_return true;
    }
    co_return false;
}

QCoro::Task<> WintunProxy::_cycClean(int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    SystemTools &tools = m_env.platform.tools();
    int clean = 0;
    for (int pass = 0; clean < kCleanPasses && pass < kCleanPassLimit; ++pass) {
        co_await tools.flushDns();
        if (!alive || !_current(run))
            co_return;
        co_await QCoro::sleepFor(m_env.pollInterval);
        if (!alive || !_current(run))
            co_return;
        const QString cache = co_await tools.dnsCache();
        if (!alive || !_current(run))
            co_return;
        if (!cache.contains(kWatchedName))
            ++clean;
    }
}

QCoro::Task<bool> WintunProxy::_routeNode(int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    // The server may be a host name: every address it has must bypass the tunnel, or the
    // client's own connection to the node would loop into it.
    const QString server = m_profile->server();
    const QStringList found = co_await m_env.lookupHost(server);
    if (!alive || !_current(run))
        co_return false;
    QStringList addresses;
    for (const QString &address : found) {
        if (isRouteAddress(address) && !addresses.contains(address))
            addresses << address;
    }
    if (addresses.isEmpty()) {
        qCWarning(lcProxy).noquote() << "the node's server has no IPv4 address:" << server;
        co_return false;
    }
    m_nodeAddresses = addresses;
    const QStringList missing = co_await _addBypassRoutes(addresses, true, run);
    co_return alive && missing.isEmpty() && _current(run);
}

QCoro::Task<bool> WintunProxy::_setApiIps(int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    QSet<QString> answered;
    if (m_env.apiAddresses)
        answered = co_await m_env.apiAddresses();
    if (!alive || !_current(run))
        co_return false;
    QSet<QString> wanted;
    for (const QString &address : answered) {
        // The node's own address has its route already.
        if (isRouteAddress(address) && !m_nodeAddresses.contains(address))
            wanted.insert(address);
    }
    const QSet<QString> gone = m_apiRoutes - wanted; // routes of addresses that left the set
    co_await _deleteRoutesTo(gone);
    if (!alive || !_current(run))
        co_return false;
    m_apiRoutes = wanted;
    QStringList ordered(wanted.begin(), wanted.end());
    std::sort(ordered.begin(), ordered.end());
    const QStringList missing = co_await _addBypassRoutes(ordered, false, run);
    if (!alive || !_current(run))
        co_return false;
    for (const QString &address : missing)
        m_apiRoutes.remove(address);
    co_return missing.isEmpty();
}

QCoro::Task<QStringList> WintunProxy::_addBypassRoutes(QStringList destinations, bool verifyAll, int run)
{
    if (destinations.isEmpty())
        co_return QStringList();
    const QPointer<QObject> alive(&m_lifetime);
    SystemTools &tools = m_env.platform.tools();
    RouteLedger &ledger = m_env.routes;
    const QString gateway = m_gateway;
    // A route that is there already and was not recorded by us is someone else's: it is used
    // but never deleted.
    const QString before = co_await tools.routeTable();
    if (!alive || !_current(run))
        co_return destinations;
    QStringList unsure;
    for (const QString &destination : destinations) {
        const Route route{destination, gateway};
        const bool foreign =
            !ledger.contains(route) && ToolOutput::hostRouteGateways(before, destination).contains(gateway);
        if (!foreign)
            ledger.record(route); // before the change: a crash right after it leaves it recorded
        const int code = co_await tools.addRoute(destination, gateway);
        if (!alive)
            co_return destinations;
        if (!_current(run)) {
            // A teardown began meanwhile and may have passed this route already.
            if (!foreign) {
                co_await tools.deleteRoute(destination, gateway);
                if (alive)
                    ledger.forget(route);
            }
            co_return destinations;
        }
        if (code != 0 || verifyAll)
            unsure << destination;
    }
    if (unsure.isEmpty())
        co_return QStringList();
    // A failed command may have found the route there already: what counts is the table.
    const QString after = co_await tools.routeTable();
    if (!alive || !_current(run))
        co_return destinations;
    QStringList missing;
    for (const QString &destination : unsure) {
        if (ToolOutput::hostRouteGateways(after, destination).contains(gateway))
            continue;
        missing << destination;
        ledger.forget(Route{destination, gateway});
    }
    co_return missing;
}

QCoro::Task<> WintunProxy::_deleteRoutesTo(QSet<QString> destinations)
{
    const QPointer<QObject> alive(&m_lifetime);
    const QList<Route> recorded = m_env.routes.routes();
    for (const Route &route : recorded) {
        if (!destinations.contains(route.destination))
            continue;
        co_await m_env.platform.tools().deleteRoute(route.destination, route.gateway);
        if (!alive)
            co_return;
        m_env.routes.forget(route);
    }
}

QCoro::Task<bool> WintunProxy::setMode(ProxyMode)
{
    if (state() != ProxyState::connected)
        co_return true;
    // One renewal at a time; a request made meanwhile runs once more after it.
    if (m_renewing) {
        m_renewAgain = true;
        co_return true;
    }
    const QPointer<QObject> alive(&m_lifetime);
    m_renewing = true;
    do {
        m_renewAgain = false;
        co_await _setApiIps(m_run);
        if (!alive)
            co_return true;
    } while (m_renewAgain && state() == ProxyState::connected);
    m_renewing = false;
    co_return true;
}

QCoro::Task<> WintunProxy::_latestAddr(int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    const QString table = co_await m_env.platform.tools().routeTable();
    if (!alive || run != m_run || state() != ProxyState::connected)
        co_return;
    if (m_env.setLatencySource)
        m_env.setLatencySource(ToolOutput::defaultRouteInterface(table, m_gateway).value_or(QString()));
    // Another physical network: the node's and the API servers' routes lead nowhere now.
    const std::optional<QString> now = ToolOutput::defaultGateway(table, kTunnelGateway);
    if (now && *now != m_gateway) {
        qCInfo(lcProxy).noquote() << "the default gateway changed from" << m_gateway << "to" << *now
                                  << "; connecting again";
        m_addrTimer.stop();
        if (m_env.reconnect)
            m_env.reconnect();
    }
}

QCoro::Task<bool> WintunProxy::_configureAdapter(int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    SystemTools &tools = m_env.platform.tools();
    // The adapter's gateway gives the system a default route through the tunnel.
    m_env.routes.record(Route{QStringLiteral("0.0.0.0"), kTunnelGateway});
    const int address = co_await tools.setAdapterAddress(kAdapter, kAdapterAddress, kAdapterMask, kTunnelGateway,
                                                         kInterfaceMetric);
    if (!alive || !_current(run))
        co_return false;
    const int dns = co_await tools.setAdapterDns(kAdapter, kDnsServer);
    if (!alive || !_current(run) || address != 0 || dns != 0)
        co_return false;
    // The tunnel's default route must win: a physical one of lower metric would capture nothing.
    const Check captures = [](const QString &routes) { return ToolOutput::bestDefaultGateway(routes) == kTunnelGateway; };
    co_return co_await _cycCheck(Listing::routes, captures, kCaptureTries, run);
}

QCoro::Task<> WintunProxy::_reconfigureAfterRestart(int run)
{
    const QPointer<QObject> alive(&m_lifetime);
    // When this tun2socks died meanwhile its device went with it: its restart takes over.
    const std::weak_ptr<RunningProcess> tunnel = m_tun2socks;
    const auto superseded = [&] {
        const ProcessHandle current = tunnel.lock();
        return !alive || !_current(run) || !current || m_tun2socks != current || !current->isRunning();
    };
    const Check adapterListed = [](const QString &ipconfig) { return ToolOutput::listsAdapter(ipconfig, kAdapter); };
    const bool listed = co_await _cycCheck(Listing::adapters, adapterListed, kAdapterTries, run);
    if (superseded() || state() != ProxyState::connected)
        co_return;
    const bool configured = listed && co_await _configureAdapter(run);
    if (!configured && !superseded())
        detached(disconnect(kFailure + QStringLiteral("1023")), "disconnect after the tunnel was lost");
}

Shell::RestartCallback WintunProxy::_restartCallback(ProcessHandle WintunProxy::*helper, QString code, int run)
{
    // A restart that completes after this run was stopped must not take a later run's place.
    const QPointer<QObject> alive(&m_lifetime);
    return [this, alive, helper, code, run](ProcessHandle next) {
        if (!alive || run != m_run || !(this->*helper))
            return; // stopped by us meanwhile; dropping next ends it
        this->*helper = std::move(next);
        if (!(this->*helper))
            detached(disconnect(kFailure + code), "disconnect after helper failure");
        else if (helper == &WintunProxy::m_tun2socks && state() == ProxyState::connected &&
                 !m_env.platform.tools().adapterKeepsSettings())
            detached(_reconfigureAfterRestart(run), "adapter set-up after a tunnel restart");
    };
}

void WintunProxy::_checkStatus()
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
    m_ssLocalBudget.reset();
    m_tun2socksBudget.reset();
    m_dnsForwarderBudget.reset();
}

QCoro::Task<bool> WintunProxy::disconnect(QString message)
{
    if (m_env.setLatencySource)
        m_env.setLatencySource(QString());
    if (state() != ProxyState::connected)
        co_return true;
    _setState(ProxyState::disconnecting);
    m_statusTimer.stop();
    m_addrTimer.stop();
    co_await _stopProxyServer();
    co_await _stopSsrLocal();
    _setState(ProxyState::disconnected, message);
    co_return true;
}

// Deletes exactly the routes recorded as ours, the tunnel's default first (before tun2socks
// ends), then ends the forwarder and tun2socks.
QCoro::Task<> WintunProxy::_stopProxyServer()
{
    const QPointer<QObject> alive(&m_lifetime);
    QList<Route> recorded = m_env.routes.routes();
    std::stable_partition(recorded.begin(), recorded.end(),
                          [](const Route &route) { return route.gateway == kTunnelGateway; });
    for (const Route &route : recorded) {
        co_await m_env.platform.tools().deleteRoute(route.destination, route.gateway);
        if (!alive)
            co_return;
        m_env.routes.forget(route);
    }
    m_nodeAddresses.clear();
    m_apiRoutes.clear();
    stopHelper(m_dnsForwarder, m_dnsForwarderBudget);
    stopHelper(m_tun2socks, m_tun2socksBudget);
}

QCoro::Task<> WintunProxy::_stopSsrLocal()
{
    stopHelper(m_ssLocal, m_ssLocalBudget);
    co_await _killAll();
}

QCoro::Task<> WintunProxy::_killAll()
{
    SystemTools &tools = m_env.platform.tools();
    static const QStringList images{HelperCommands::kDnsForwarderImage, HelperCommands::kTun2socksImage,
                                    HelperCommands::kSsLocalImage};
    for (const QString &image : images)
        co_await tools.killImage(image);
}
