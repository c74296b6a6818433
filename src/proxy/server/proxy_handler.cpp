#include "proxy/server/proxy_handler.h"

#include "proxy/server/http_handler.h"
#include "proxy/server/https_handler.h"
#include "proxy/server/proxy_request.h"
#include "proxy/server/server_log.h"
#include "proxy/server/socks_handler.h"

#include <QPointer>
#include <QTcpSocket>

namespace {
// Per direction: at most this much is read at once and held unread in Qt's buffer, and a side
// is read only while the other side has less than kWriteBacklog waiting to be sent.
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kReadBuffer = 128 * 1024;
constexpr qint64 kWriteBacklog = 256 * 1024;

int g_liveHandlers = 0;

bool isEndOfStream(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::RemoteHostClosedError;
}
}

ProxyHandler::ProxyHandler(QTcpSocket *client, const QHostAddress &socksAddress, quint16 socksPort)
    : m_socksAddress(socksAddress), m_socksPort(socksPort), m_client(client)
{
    ++g_liveHandlers;
    m_client->setParent(this); // survives the listening socket
    m_client->setReadBufferSize(kReadBuffer);
}

ProxyHandler::~ProxyHandler()
{
    --g_liveHandlers;
}

int ProxyHandler::liveCount()
{
    return g_liveHandlers;
}

void ProxyHandler::dispose()
{
    connect(m_client, &QTcpSocket::readyRead, this, &ProxyHandler::onClientData);
    connect(m_client, &QTcpSocket::bytesWritten, this, &ProxyHandler::pumpRemoteToClient);
    connect(m_client, &QTcpSocket::disconnected, this, &ProxyHandler::onClientDone);
    connect(m_client, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (isEndOfStream(error))
            return;
        qCDebug(lcProxyServer) << "client error." << m_client->errorString();
        destroy();
    });
    if (m_client->bytesAvailable() > 0)
        onClientData();
}

void ProxyHandler::onClientData()
{
    qCDebug(lcProxyServer) << "client data. size=" << m_client->bytesAvailable() << " state=" << int(m_status);
    switch (m_status) {
    case Status::init:
        break;
    case Status::pending:
        return; // left in the socket until the upstream is open, then read in order
    case Status::running:
        pumpClientToRemote();
        return;
    }
    const QByteArray firstChunk = m_client->read(kChunk);
    switch (requestKind(firstChunk)) {
    case RequestKind::socks5:
        qCDebug(lcProxyServer) << "socks5 request.";
        return addHandler(new SocksHandler(this), firstChunk);
    case RequestKind::https:
        qCDebug(lcProxyServer) << "https request.";
        return addHandler(new HttpsHandler(this), firstChunk);
    case RequestKind::http:
        qCDebug(lcProxyServer) << "http request.";
        return addHandler(new HttpHandler(this), firstChunk);
    case RequestKind::unknown:
        qCWarning(lcProxyServer) << "unknown request.";
        return destroy();
    }
}

void ProxyHandler::addHandler(ProtocolHandler *handler, const QByteArray &firstChunk)
{
    m_status = Status::pending;
    m_handler = handler;
    connect(handler, &ProtocolHandler::prepared, this, [this, firstChunk] { onPrepared(firstChunk); });
    connect(handler, &ProtocolHandler::prepareFailed, this, [this](const QString &reason) {
        qCWarning(lcProxyServer) << "prepare failed." << reason;
        destroy();
    });
    handler->prepare(m_socksAddress, m_socksPort, firstChunk);
}

void ProxyHandler::onPrepared(const QByteArray &firstChunk)
{
    qCDebug(lcProxyServer) << "prepared.";
    QAbstractSocket *remote = m_handler->remote();
    remote->setReadBufferSize(kReadBuffer);
    connect(remote, &QAbstractSocket::readyRead, this, &ProxyHandler::pumpRemoteToClient);
    connect(remote, &QAbstractSocket::bytesWritten, this, &ProxyHandler::pumpClientToRemote);
    connect(remote, &QAbstractSocket::disconnected, this, [this] {
        qCDebug(lcProxyServer) << "handler done. clientClosed=" << m_clientClosed;
        m_handlerClosed = true;
        pumpRemoteToClient();
    });
    connect(remote, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (isEndOfStream(error))
            return;
        qCDebug(lcProxyServer) << "handler error.";
        destroy();
    });
    if (!feed(firstChunk))
        return;
    m_status = Status::running;
    QPointer<ProxyHandler> self(this);
    pumpClientToRemote();
    if (self)
        pumpRemoteToClient();
}

bool ProxyHandler::feed(const QByteArray &bytes)
{
    const Disposal disposal = m_handler->dispose(bytes);
    if (disposal.drop) {
        qCWarning(lcProxyServer) << "request header too large.";
        destroy();
        return false;
    }
    if (!disposal.reply.isEmpty()) {
        qCDebug(lcProxyServer) << "dispose response. size=" << disposal.reply.size();
        m_client->write(disposal.reply);
    }
    return true;
}

void ProxyHandler::pumpClientToRemote()
{
    if (m_status != Status::running || m_destroyed)
        return;
    QAbstractSocket *remote = m_handler->remote();
    while (!m_upstreamClosing && remote->bytesToWrite() < kWriteBacklog && m_client->bytesAvailable() > 0) {
        if (!feed(m_client->read(kChunk)))
            return;
    }
    if (m_clientClosed && !m_upstreamClosing && m_client->bytesAvailable() == 0) {
        m_upstreamClosing = true;
        m_handler->close();
    }
}

void ProxyHandler::pumpRemoteToClient()
{
    if (m_status != Status::running || m_destroyed)
        return;
    QAbstractSocket *remote = m_handler->remote();
    const bool clientGone = m_client->state() != QAbstractSocket::ConnectedState;
    while (remote->bytesAvailable() > 0 && (clientGone || m_client->bytesToWrite() < kWriteBacklog)) {
        const QByteArray bytes = remote->read(kChunk);
        qCDebug(lcProxyServer) << "handler data. size=" << bytes.size();
        if (!clientGone)
            m_client->write(bytes);
    }
    if (!m_handlerClosed || remote->bytesAvailable() > 0 || m_clientClosing)
        return;
    if (m_clientClosed || clientGone)
        return destroy();
    m_clientClosing = true;
    m_client->disconnectFromHost(); // sends what is queued, then closes; ends in onClientDone
}

void ProxyHandler::onClientDone()
{
    qCDebug(lcProxyServer) << "client done. handlerClosed=" << m_handlerClosed;
    m_clientClosed = true;
    if (m_status != Status::running || m_handlerClosed)
        return destroy();
    pumpClientToRemote();
}

void ProxyHandler::destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    qCDebug(lcProxyServer) << "destroy.";
    m_client->disconnect(this);
    m_client->abort();
    if (m_handler) {
        m_handler->disconnect(this);
        m_handler->destroy();
    }
    m_handler = nullptr;
    deleteLater();
}
