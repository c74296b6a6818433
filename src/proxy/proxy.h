#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

class Messenger;

// The index is what the connect screen uses to pick its label.
enum class ProxyState { disconnected = 0, connecting = 1, connected = 2, disconnecting = 3 };
// all: every connection through the node; smart: the PAC rules decide.
enum class ProxyMode { all, smart };

// A connection mode (system proxy or transparent). Reports its state changes through the
// callback it was built with, after the step that made them.
class Proxy
{
public:
    using StateCallback = std::function<void(ProxyState)>;

    Proxy(StateCallback onState, Messenger &messenger);
    virtual ~Proxy() = default;
    Proxy(const Proxy &) = delete;
    Proxy &operator=(const Proxy &) = delete;

    // The mode's own current state.
    virtual QCoro::Task<ProxyState> getState();
    // Chooses free local ports and similar; false means do not connect. May show a notice.
    virtual QCoro::Task<bool> prepare() = 0;
    // Full bring-up from a node link; true only when the mode ended connected.
    virtual QCoro::Task<bool> connect(QString link, ProxyMode mode) = 0;
    // Full teardown when connected; always true. A non-empty message is shown as a notice.
    virtual QCoro::Task<bool> disconnect(QString message = {}) = 0;
    // Applies a new proxy mode to a live connection.
    virtual QCoro::Task<bool> setMode(ProxyMode mode) = 0;
    // The link of the current profile; empty when there is none.
    virtual QString profileUri() const = 0;
    // The local SOCKS5 port of the connection: the one in use while connected, else the last chosen.
    virtual int socksPort() const = 0;
    // The local HTTP proxy's port, for a mode that runs one; else 0.
    virtual int httpPort() const { return 0; }

    // Called when, while connected, several requests in a row got no answer through the node.
    void setNodeUnresponsiveCallback(std::function<void()> callback) { m_onNodeUnresponsive = std::move(callback); }

protected:
    ProxyState state() const { return m_state; }
    // Stores a changed state and reports the state current at that time after this step;
    // shows message as a notice even when the state did not change.
    void _setState(ProxyState state, const QString &message = {});
    // Tells the callback, when connected.
    void _reportNodeUnresponsive();

private:
    StateCallback m_onState;
    std::function<void()> m_onNodeUnresponsive;
    Messenger &m_messenger;
    ProxyState m_state = ProxyState::disconnected;
    QObject m_reports; // queued reports die with the mode
};
