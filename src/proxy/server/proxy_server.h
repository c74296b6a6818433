#pragma once
#include "proxy/server/upstream_health.h"

#include <QHostAddress>
#include <QObject>
#include <chrono>

class QTcpServer;

// The local HTTP/HTTPS proxy the system proxy points at. It listens on 127.0.0.1 unless the
// user shares it with the local network: an unauthenticated proxy into the user's node is not
// opened to other machines without being asked.
// Each accepted connection is a ProxyHandler relaying through the SOCKS5 server at
// socksAddress:socksPort; stop() ends listening but leaves accepted connections running.
class ProxyServer : public QObject
{
    Q_OBJECT
public:
    // A client must have sent its whole request header within this time.
    static constexpr std::chrono::milliseconds kHeaderTimeout = std::chrono::seconds(30);

    ProxyServer(quint16 port, const QHostAddress &socksAddress, quint16 socksPort, QObject *parent = nullptr);
    ~ProxyServer() override;

    // Where to listen from the next start(); 127.0.0.1 unless set.
    void setAddress(const QHostAddress &address) { m_address = address; }
    // Throws ServerStartError when the port cannot be bound.
    void start();
    void stop();

    QHostAddress address() const { return m_address; }
    // The bound port once started (useful when constructed with port 0).
    quint16 port() const;
    QHostAddress socksAddress() const { return m_socksAddress; }
    quint16 socksPort() const { return m_socksPort; }
    bool isListening() const { return m_listener != nullptr; }
    // For connections accepted from now on.
    void setHeaderTimeout(std::chrono::milliseconds timeout) { m_headerTimeout = timeout; }
    // Whether requests through the node got answers, over the connections of this server.
    UpstreamHealth &health() { return m_health; }

private:
    void acceptPending();

    quint16 m_port;
    QHostAddress m_address{QHostAddress::LocalHost};
    QHostAddress m_socksAddress;
    quint16 m_socksPort;
    std::chrono::milliseconds m_headerTimeout = kHeaderTimeout;
    UpstreamHealth m_health;
    QTcpServer *m_listener = nullptr;
};
