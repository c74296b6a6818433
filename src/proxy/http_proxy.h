#pragma once
#include "platform/command_runner.h"
#include "models/profile.h"
#include "proxy/proxy.h"
#include "proxy/system_proxy_recovery.h"
#include "util/counter.h"
#include "util/monotonic_clock.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class PacServer;
class Platform;
class ProxyServer;

// The system-proxy mode: kv-ss-local serves SOCKS5 on loopback, the in-process HTTP/HTTPS
// proxy (and in smart mode the PAC server) sits in front of it, and the system proxy points
// at them. A status check re-applies the system proxy and watches the link's validity.
class HttpProxy : public Proxy
{
public:
    // Local ports are searched from kFirstPort while below kPortLimit.
    static constexpr int kFirstPort = 12343;
    static constexpr int kPortLimit = 20000;
    static constexpr auto kStatusInterval = std::chrono::seconds(15);

    struct Environment
    {
        Platform &platform;
        // The SOCKS port the user chose; 0 = choose one automatically.
        std::function<int()> configuredSocksPort;
        // Starts renewing the link with a freshly acquired one; not awaited.
        std::function<void()> renewLink;
        // Where the PAC server reads the custom rules; empty = the per-user data folder.
        QString rulesDirectory;
        std::chrono::milliseconds statusInterval = kStatusInterval;
        // The validity clock of parsed links.
        MonotonicClock clock = steadyClock();
        // Where the user's own system proxy is remembered while ours is in place; unset = nowhere.
        UserSystemProxyStore userProxyStore;
        // Whether the local proxies serve the local network too (read at each connect); unset = no.
        std::function<bool()> shareWithLan;
    };

    HttpProxy(StateCallback onState, Messenger &messenger, Environment environment);
    ~HttpProxy() override;

    QCoro::Task<bool> prepare() override;
    QCoro::Task<bool> connect(QString link, ProxyMode mode) override;
    QCoro::Task<bool> disconnect(QString message = {}) override;
    QCoro::Task<bool> setMode(ProxyMode mode) override;
    QString profileUri() const override;

    int httpPort() const override { return m_httpPort; }
    int pacPort() const { return m_pacPort; }
    int socksPort() const override { return m_socksPort; }
    const Profile *profile() const { return m_profile ? &*m_profile : nullptr; }

private:
    // 2: ports chosen, 1: nothing to choose from (ports kept), -1: no free run of ports.
    QCoro::Task<int> _choosePorts();
    // The connect steps after the state became connecting; the failure notice, or empty.
    QCoro::Task<QString> _bringUp(QString link, ProxyMode mode);
    QCoro::Task<> _tearDown();
    // 1 when applied; -1 the PAC server failed to start, -2 sysproxy failed.
    QCoro::Task<int> _setProxyMode(ProxyMode mode);
    // 1 when the system proxy points at us; -1 short answer, -2 disconnected meanwhile,
    // -3 wrong proxy type, -4 wrong address, -5 the repair failed.
    QCoro::Task<int> _checkProxyModeStatus(bool repair);
    QCoro::Task<int> _applySetter();
    QCoro::Task<> _rememberUserProxy();
    // True when the system proxy no longer points at us.
    QCoro::Task<bool> _restoreUserProxy();
    QCoro::Task<> _killAll();
    QCoro::Task<> _stopClient();
    void _stopProxyServer();
    void _stopPacServer();
    void _onClientRestarted(ProcessHandle next);
    QHostAddress listenAddress() const;
    void _checkStatus();

    Environment m_env;
    int m_httpPort = kFirstPort;
    int m_pacPort = kFirstPort + 1;
    int m_socksPort = kFirstPort + 2;
    bool m_shared = false; // this connection's proxies listen on every interface
    Counter m_ssLocalBudget{10};
    ProcessHandle m_ssLocal;
    int m_clientRun = 0; // counts the client's starts by connect
    std::unique_ptr<ProxyServer> m_proxyServer;
    std::unique_ptr<PacServer> m_pacServer;
    std::optional<Profile> m_profile;
    // What the end of this connection puts back; none = direct connections.
    std::optional<UserSystemProxy> m_userProxy;
    QTimer m_statusTimer;
    QObject m_lifetime; // callbacks of helpers and unawaited checks check that the mode still lives
};
