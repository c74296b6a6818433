#include "tcp_counting_relay.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

TcpCountingRelay::TcpCountingRelay(quint16 targetPort, QObject *parent)
    : QObject(parent), m_targetPort(targetPort), m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &TcpCountingRelay::onNewConnection);
}

quint16 TcpCountingRelay::port() const
{
    return m_server->serverPort();
}

QString TcpCountingRelay::serverNameOf(const QByteArray &hello)
{
    // record header (5) + handshake header (4) + version (2) + random (32)
    auto byte = [&](qsizetype at) { return at < hello.size() ? quint8(hello.at(at)) : 0; };
    auto u16 = [&](qsizetype at) { return (byte(at) << 8) | byte(at + 1); };
    if (byte(0) != 0x16 || byte(5) != 0x01)
        return {};
    qsizetype at = 43;
    at += 1 + byte(at);  // session id
    at += 2 + u16(at);   // cipher suites
    at += 1 + byte(at);  // compression methods
    const qsizetype end = at + 2 + u16(at);
    for (at += 2; at + 4 <= end && at + 4 <= hello.size();) {
        const int type = u16(at);
        const int length = u16(at + 2);
        if (type == 0) // server_name: list length (2), name type (1), name length (2), name
            return QString::fromLatin1(hello.mid(at + 9, u16(at + 7)));
        at += 4 + length;
    }
    return {};
}

void TcpCountingRelay::onNewConnection()
{
    while (QTcpSocket *client = m_server->nextPendingConnection()) {
        ++m_accepted;
        ++m_open;
        const int index = int(m_serverNames.size());
        m_serverNames.append(QString());
        auto *upstream = new QTcpSocket(client);
        auto hello = std::make_shared<QByteArray>();
        QPointer<QTcpSocket> guard(client);
        connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream, hello, index] {
            const QByteArray bytes = client->readAll();
            if (hello->size() < 4096) {
                hello->append(bytes);
                m_serverNames[index] = serverNameOf(*hello);
            }
            upstream->write(bytes);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, this, [this, client, upstream] {
            --m_open;
            upstream->disconnectFromHost();
            client->deleteLater();
        });
        upstream->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}
