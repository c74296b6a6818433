#pragma once
#include <QHostAddress>
#include <QTcpSocket>

// A TCP connection to host:port opened through a SOCKS5 server (no authentication, CONNECT,
// target always sent as a name). Once tunnelReady() is emitted it is an ordinary connected
// QTcpSocket: read, write, bytesToWrite() for back-pressure, shutdownSending() to half-close,
// abort() to destroy. Handshake bytes are never visible to readers; bytes the server sent
// right after its reply stay readable (a readyRead() follows tunnelReady() for them).
class SocksSocket : public QTcpSocket
{
    Q_OBJECT
public:
    enum class HandshakeState { starting, auth, requestReady, connected };

    explicit SocksSocket(QObject *parent = nullptr);

    // Emits exactly one of tunnelReady() or tunnelFailed(); a failed socket is aborted.
    void connectThrough(const QHostAddress &proxyAddress, quint16 proxyPort, const QString &host, quint16 port);

    HandshakeState handshakeState() const { return m_state; }
    const QString &targetHost() const { return m_host; }
    quint16 targetPort() const { return m_port; }

signals:
    void tunnelReady();
    void tunnelFailed(const QString &message);

private:
    void onTcpConnected();
    void onHandshakeData();
    void onHandshakeBroken();
    void readAuthReply();
    void readConnectReply();
    void writeRequest();
    void fail(const QString &message);
    void stopHandshakeEvents();

    QString m_host;
    quint16 m_port = 0;
    HandshakeState m_state = HandshakeState::starting;
    bool m_finished = false;
};
