#include "proxy/server/socks_socket.h"

#include "proxy/server/server_log.h"

#include <QPointer>

namespace {
constexpr char kVersion = 5;
constexpr char kNoAuth = 0;
constexpr char kConnect = 1;
constexpr char kDomainName = 3;
constexpr unsigned char kIPv4 = 1;
constexpr unsigned char kIPv6 = 4;
constexpr qint64 kAuthReplySize = 2;
constexpr qint64 kReplyHeadSize = 4;
constexpr qint64 kIPv4ReplySize = 10;
}

SocksSocket::SocksSocket(QObject *parent) : QTcpSocket(parent)
{
}

void SocksSocket::connectThrough(const QHostAddress &proxyAddress, quint16 proxyPort, const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
    QObject::connect(this, &QTcpSocket::connected, this, &SocksSocket::onTcpConnected);
    QObject::connect(this, &QTcpSocket::readyRead, this, &SocksSocket::onHandshakeData);
    QObject::connect(this, &QTcpSocket::errorOccurred, this, &SocksSocket::onHandshakeBroken);
    QObject::connect(this, &QTcpSocket::disconnected, this, &SocksSocket::onHandshakeBroken);
    connectToHost(proxyAddress, proxyPort);
}

void SocksSocket::onTcpConnected()
{
    const char greeting[] = {kVersion, 1, kNoAuth};
    write(greeting, sizeof greeting);
    m_state = HandshakeState::auth;
}

void SocksSocket::onHandshakeData()
{
    switch (m_state) {
    case HandshakeState::starting:
        readAll(); // nothing is expected before the greeting
        break;
    case HandshakeState::auth:
        readAuthReply();
        break;
    case HandshakeState::requestReady:
        readConnectReply();
        break;
    case HandshakeState::connected:
        break;
    }
}

// TCP keeps no message boundaries: a reply may arrive in pieces, so wait for all of it.
void SocksSocket::readAuthReply()
{
    if (bytesAvailable() < kAuthReplySize)
        return;
    if (bytesAvailable() > kAuthReplySize) // the server may not speak again before our request
        return fail(QStringLiteral("Invalid protocol"));
    const QByteArray reply = read(kAuthReplySize);
    if (reply.at(0) != kVersion)
        return fail(QStringLiteral("Invalid protocol version"));
    if (reply.at(1) != kNoAuth)
        return fail(QStringLiteral("No auth methods acceptable"));
    writeRequest();
}

void SocksSocket::writeRequest()
{
    const QByteArray name = m_host.toUtf8();
    if (name.isEmpty() || name.size() > 255)
        return fail(QStringLiteral("Invalid host name length"));
    const char head[] = {kVersion, kConnect, 0, kDomainName};
    QByteArray request(head, sizeof head);
    request.append(char(name.size()));
    request.append(name);
    request.append(char(m_port >> 8));
    request.append(char(m_port & 0xff));
    write(request);
    m_state = HandshakeState::requestReady;
}

void SocksSocket::readConnectReply()
{
    if (bytesAvailable() < kReplyHeadSize)
        return;
    const QByteArray head = peek(kReplyHeadSize);
    if (head.at(0) != kVersion)
        return fail(QStringLiteral("Invalid protocol version"));
    if (head.at(1) != 0)
        return fail(QStringLiteral("Connect failed. reply = %1").arg(int(uchar(head.at(1)))));
    const auto type = uchar(head.at(3));
    if (type == kDomainName || type == kIPv6)
        return fail(QStringLiteral("Unsupported protocol"));
    if (type != kIPv4)
        return fail(QStringLiteral("Unsupported address type. type = %1").arg(type));
    if (bytesAvailable() < kIPv4ReplySize)
        return;
    read(kIPv4ReplySize); // the bound address is of no use to a client
    m_state = HandshakeState::connected;
    m_finished = true;
    stopHandshakeEvents();
    QPointer<SocksSocket> self(this);
    emit tunnelReady();
    if (self && bytesAvailable() > 0)
        emit readyRead();
}

void SocksSocket::onHandshakeBroken()
{
    fail(error() == QAbstractSocket::UnknownSocketError ? QStringLiteral("Connection closed during handshake")
                                                        : errorString());
}

void SocksSocket::fail(const QString &message)
{
    if (m_finished)
        return;
    m_finished = true;
    stopHandshakeEvents();
    qCWarning(lcSocksSocket) << "handshake failed." << message;
    abort();
    emit tunnelFailed(message);
}

void SocksSocket::stopHandshakeEvents()
{
    QObject::disconnect(this, &QTcpSocket::connected, this, &SocksSocket::onTcpConnected);
    QObject::disconnect(this, &QTcpSocket::readyRead, this, &SocksSocket::onHandshakeData);
    QObject::disconnect(this, &QTcpSocket::errorOccurred, this, &SocksSocket::onHandshakeBroken);
    QObject::disconnect(this, &QTcpSocket::disconnected, this, &SocksSocket::onHandshakeBroken);
}
