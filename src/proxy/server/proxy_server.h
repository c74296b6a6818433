#pragma once
#include <QHostAddress>
#include <QObject>

class QTcpServer;

// The local HTTP/HTTPS proxy the system proxy points at. It listens on 127.0.0.1 only: an
// unauthenticated proxy into the user's node must not be open to the local network.
// Each accepted connection is a ProxyHandler relaying through the SOCKS5 server at
// socksAddress:socksPort; stop() ends listening but leaves accepted connections running.
class ProxyServer : public QObject
{
    Q_OBJECT
public:
    ProxyServer(quint16 port, const QHostAddress &socksAddress, quint16 socksPort, QObject *parent = nullptr);
    ~ProxyServer() override;

    // Throws ServerStartError when the port cannot be bound.
    void start();
    void stop();

    QHostAddress address() const { return QHostAddress(QHostAddress::LocalHost); }
    // The bound port once started (useful when constructed with port 0).
    quint16 port() const;
    QHostAddress socksAddress() const { return m_socksAddress; }
    quint16 socksPort() const { return m_socksPort; }
    bool isListening() const { return m_listener != nullptr; }

private:
    void acceptPending();

    quint16 m_port;
    QHostAddress m_socksAddress;
    quint16 m_socksPort;
    QTcpServer *m_listener = nullptr;
};
