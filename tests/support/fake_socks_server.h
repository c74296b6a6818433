#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

// A SOCKS5 server on loopback for proxy tests. In handshake mode it answers greeting and
// CONNECT (optionally late) and records the target; in raw mode it answers nothing. Either
// way it records every byte a client sends after the handshake, and tests answer through
// Session::socket.
class FakeSocksServer : public QObject
{
    Q_OBJECT
public:
    struct Session
    {
        QTcpSocket *socket = nullptr;
        QByteArray handshake; // greeting and request as received
        QString host;
        quint16 port = 0;
        QByteArray received; // after the handshake (everything, in raw mode)
        bool tunnelOpen = false;
    };

    enum class Mode { handshake, raw };

    explicit FakeSocksServer(Mode mode = Mode::handshake, QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }
    // Delay before the CONNECT reply, to let clients send while the handshake runs.
    void setReplyDelay(int milliseconds) { m_replyDelay = milliseconds; }
    // Stop reading tunnel bytes (back-pressure tests) or resume.
    void setReading(bool reading);
    const QList<Session *> &sessions() const { return m_sessions; }
    ~FakeSocksServer() override;

signals:
    void tunnelOpened(Session *session);
    void bytesReceived(Session *session);

private:
    void accept();
    void onData(Session *session);

    QTcpServer m_server;
    Mode m_mode;
    int m_replyDelay = 0;
    bool m_reading = true;
    QList<Session *> m_sessions;
};
