#pragma once
#include <QHostAddress>
#include <QObject>
#include <QStringList>

class QTcpServer;

// A loopback TCP relay in front of a server that counts the connections it carries and notes
// the TLS server name (SNI) each one asked for.
class TcpCountingRelay : public QObject
{
    Q_OBJECT
public:
    explicit TcpCountingRelay(quint16 targetPort, QObject *parent = nullptr);

    quint16 port() const;
    int accepted() const { return m_accepted; }
    int open() const { return m_open; }
    // One entry per connection, in order; empty when its ClientHello had no server name.
    const QStringList &serverNames() const { return m_serverNames; }

    // The server name of a TLS ClientHello, or empty.
    static QString serverNameOf(const QByteArray &clientHello);

private:
    void onNewConnection();

    quint16 m_targetPort;
    QTcpServer *m_server;
    int m_accepted = 0;
    int m_open = 0;
    QStringList m_serverNames;
};
