#pragma once
#include "models/profile.h"
#include "platform/host_lookup.h"
#include "platform/shell.h"
#include "proxy/proxy.h"
#include "util/counter.h"
#include "util/monotonic_clock.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class Platform;
class RouteLedger;

// The transparent mode: kv-tun2socks brings up the virtual adapter "kivotun" and feeds all
// IPv4 traffic arriving there into kv-ss-local's SOCKS5 server; kv-dns4warder answers name
// lookups on 127.0.0.1; host routes keep the node and the API servers on the physical gateway.
// The proxy mode has no effect here.
class WintunProxy : public Proxy
{
public:
    // The SOCKS port is searched from kFirstSocksPort up to kLastSocksPort.
    static constexpr int kFirstSocksPort = 12345;
    static constexpr int kLastSocksPort = 19999;
    static constexpr auto kStatusInterval = std::chrono::seconds(15);
    static constexpr auto kAddressInterval = std::chrono::seconds(120);
    static constexpr auto kPollInterval = std::chrono::milliseconds(100);
    static constexpr int kListenTries = 30;
    static constexpr int kAdapterTries = 60;
    static constexpr int kCaptureTries = 30; // looks for the tunnel's default route to win
    static constexpr int kCleanPasses = 8;
    static constexpr int kCleanPassLimit = 100;

    // The virtual network.
    static inline const QString kAdapter = QStringLiteral("kivotun");
    static inline const QString kAdapterAddress = QStringLiteral("10.1.87.10");
    static inline const QString kAdapterMask = QStringLiteral("255.255.255.0");
    static inline const QString kTunnelGateway = QStringLiteral("10.1.87.1");
    static constexpr int kInterfaceMetric = 3;
    static inline const QString kDnsServer = QStringLiteral("127.0.0.1");
    // The gateway assumed until a default route is found.
    static inline const QString kInitialGateway = QStringLiteral("192.168.1.1");
    // The resolver cache is flushed until this name is no longer listed in it.
    static inline const QString kWatchedName = QStringLiteral("youtube");

    using HostLookup = std::function<QCoro::Task<QStringList>(QString host)>;

    struct Environment
    {
        Platform &platform;
        // The SOCKS port the user chose; 0 = choose one automatically.
        std::function<int()> configuredSocksPort;
        // Starts renewing the connection with a freshly acquired link; not awaited.
        std::function<void()> renewLink;
        // Starts connecting again with the same link (the physical network changed); not awaited.
        std::function<void()> reconnect;
        // The API servers' addresses; may wait briefly for a resolution under way.
        std::function<QCoro::Task<QSet<QString>>()> apiAddresses;
        // The local address node latencies are measured from; empty lets the system choose.
        std::function<void(const QString &)> setLatencySource;
        // The routes this mode added, kept across a crash.
        RouteLedger &routes;
        // appFilter.list, the applications kept out of the tunnel; handed to kv-tun2socks in
        // its environment (KIVO_APP_FILTER) with the physical address they leave from
        // (KIVO_DIRECT_SOURCE). Empty hands nothing over.
        QString appFilterPath;
        HostLookup lookupHost = lookupIpv4;
        std::chrono::milliseconds statusInterval = kStatusInterval;
        std::chrono::milliseconds addressInterval = kAddressInterval;
        std::chrono::milliseconds pollInterval = kPollInterval;
        // The validity clock of parsed links.
        MonotonicClock clock = steadyClock();
    };

    WintunProxy(StateCallback onState, Messenger &messenger, Environment environment);
    ~WintunProxy() override;

    QCoro::Task<bool> prepare() override;
    // mode is ignored.
    QCoro::Task<bool> connect(QString link, ProxyMode mode) override;
    QCoro::Task<bool> disconnect(QString message = {}) override;
    // Renews the API servers' bypass routes when connected; always true.
    QCoro::Task<bool> setMode(ProxyMode mode) override;
    QString profileUri() const override;
    int socksPort() const override { return m_socksPort; }

    const QString &gateway() const { return m_gateway; }
    const Profile *profile() const { return m_profile ? &*m_profile : nullptr; }

private:
    enum class Listing { tcp, adapters, routes };
    using Check = std::function<bool(const QString &)>;

    // The SOCKS port: 1 chosen or kept, -1 none free.
    QCoro::Task<int> _choosePort();
    // The connect steps after the state became connecting; the failure notice, or empty.
    QCoro::Task<QString> _bringUp(QString link, int run);
    // 1 when the tunnel is up; -1 to -5 the step that failed.
    QCoro::Task<int> _startProxyServer(int run);
    // Polls a listing every poll interval until check accepts it, at most tries times.
    QCoro::Task<bool> _cycCheck(Listing listing, Check check, int tries, int run);
    QCoro::Task<QString> _listing(Listing listing);
    QCoro::Task<> _cycClean(int run);
    // True when the node's every IPv4 address has a host route through the gateway.
    QCoro::Task<bool> _routeNode(int run);
    // True when every API server address has a bypass route.
    QCoro::Task<bool> _setApiIps(int run);
    // Adds a host route through the gateway to each destination; answers those without one
    // afterwards. The table is read again for every destination when verifyAll is set, else for
    // those whose command failed.
    QCoro::Task<QStringList> _addBypassRoutes(QStringList destinations, bool verifyAll, int run);
    QCoro::Task<> _deleteRoutesTo(QSet<QString> destinations);
    QCoro::Task<> _latestAddr(int run);
    // The run is still the current one and not being torn down (the owner lives: check first).
    bool _current(int run) const;
    Shell::RestartCallback _restartCallback(ProcessHandle WintunProxy::*helper, QString code, int run);
    // The adapter's address and DNS, at connect and again on the device a restarted tun2socks
    // made anew where the old one's settings went with it (it would capture nothing); false
    // when they could not be set.
    QCoro::Task<bool> _configureAdapter(int run);
    QCoro::Task<> _reconfigureAfterRestart(int run);
    void _checkStatus();
    QCoro::Task<> _stopProxyServer();
    QCoro::Task<> _stopSsrLocal();
    QCoro::Task<> _killAll();

    Environment m_env;
    int m_socksPort = kFirstSocksPort;
    QString m_gateway = kInitialGateway;
    ProcessHandle m_ssLocal;
    ProcessHandle m_tun2socks;
    ProcessHandle m_dnsForwarder;
    Counter m_ssLocalBudget{10};
    Counter m_tun2socksBudget{10};
    Counter m_dnsForwarderBudget{10};
    std::optional<Profile> m_profile;
    QTimer m_statusTimer;
    QTimer m_addrTimer;
    QStringList m_nodeAddresses;  // the node's addresses routed around the tunnel
    QSet<QString> m_apiRoutes;    // API server addresses with a bypass route
    int m_run = 0;                // counts connects
    bool m_renewing = false;      // a renewal of the API routes is under way
    bool m_renewAgain = false;    // another was asked for meanwhile
    QObject m_lifetime;           // callbacks and unawaited work check that the mode still lives
};
