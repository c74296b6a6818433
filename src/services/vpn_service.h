#pragma once
#include "util/lifecycle.h"
#include "proxy/proxy.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class NodeLinkSource;
class SettingService;

// Owns the two connection modes and publishes the one connection state of the application.
// Every connect, disconnect, reconnect and mode change goes through here.
class VpnService : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(int state READ stateIndex NOTIFY stateChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY stateChanged)
    Q_PROPERTY(bool isStopped READ isStopped NOTIFY stateChanged)
    // The SOCKS port the live connection uses, whichever mode is active; 0 while not connected.
    Q_PROPERTY(int activeSocksPort READ socksPort NOTIFY stateChanged)
public:
    // Builds a mode that reports to onState; the service is handed over for the modes' own
    // renewals (reconnect).
    using ModeFactory = std::function<std::unique_ptr<Proxy>(Proxy::StateCallback onState, VpnService &service)>;
    struct Modes
    {
        ModeFactory makeHttpProxy;   // system-proxy mode
        ModeFactory makeWintunProxy; // transparent mode
    };

    // Reads wintun_mode and proxy_mode. A missing factory leaves that mode absent, which
    // refuses every operation; a stored transparent mode that is absent leaves the system-proxy
    // mode active (the stored value stays for a build that has it). links may be null:
    // renewing a link then fails.
    VpnService(SettingService &settings, const Modes &modes, NodeLinkSource *links, QObject *parent = nullptr);
    ~VpnService() override;

    // Whether the transparent mode can run here; without it, turning it on is refused.
    bool hasWintunMode() const { return m_wintunProxy != nullptr; }

    ProxyState state() const { return m_state; }
    int stateIndex() const { return int(m_state); }
    bool isConnected() const { return m_state == ProxyState::connected; }
    bool isStopped() const { return m_state == ProxyState::disconnected; }

    Proxy *httpProxy() const { return m_httpProxy.get(); }
    Proxy *wintunProxy() const { return m_wintunProxy.get(); }
    bool wintunActive() const { return m_wintunActive; }
    ProxyMode activeProxyMode() const { return m_activeProxyMode; }
    bool switching() const { return m_switching; }
    // The local ports of the live connection; 0 while not connected.
    int socksPort() const;
    int httpPort() const;

    QCoro::Task<bool> prepare();
    QCoro::Task<bool> connect(QString link, ProxyMode mode);
    QCoro::Task<bool> disconnect();
    // Tears the live connection down and brings it up again, with a freshly acquired link
    // when acquireNew is set, else with the current one.
    QCoro::Task<bool> reconnect(bool acquireNew = false);
    // Records the mode and switches a live system-proxy connection to it. Changes are applied
    // one at a time; requests made meanwhile are applied after it, the latest only.
    QCoro::Task<> proxyMode(ProxyMode mode);
    // Restarts smart mode on a live connection so that edited rules are read again.
    QCoro::Task<bool> resetSmartMode();
    // Switches the active mode, carrying a live connection across; the latest request wins.
    // Turning on an absent transparent mode is refused.
    QCoro::Task<> wintunMode(bool enabled);
    // The API servers' addresses changed: a live transparent connection renews their routes.
    void renewApiRoutes();

    void onClose() override;

signals:
    void stateChanged();
    // While connected, several requests in a row got no answer through the node.
    void nodeUnresponsive();

private:
    Proxy *active() const { return m_wintunActive ? m_wintunProxy.get() : m_httpProxy.get(); }
    void _onStateChanged(ProxyState state);
    QCoro::Task<> _switchTo(bool enabled);
    // The fresh link: none when the answer has none; false when the call failed.
    QCoro::Task<std::pair<bool, QString>> _acquireLink();

    NodeLinkSource *m_links;
    ProxyState m_state = ProxyState::disconnected;
    std::unique_ptr<Proxy> m_wintunProxy;
    std::unique_ptr<Proxy> m_httpProxy;
    bool m_wintunActive = false;
    ProxyMode m_activeProxyMode = ProxyMode::all;
    bool m_switching = false;
    std::optional<bool> m_pendingSwitch; // the latest request made during a switch
    bool m_applyingMode = false;         // a live proxy-mode change is under way
};
