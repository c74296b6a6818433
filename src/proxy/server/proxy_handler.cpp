#include "proxy/server/proxy_handler.h"

#include "proxy/server/bad_gateway.h"
#include "proxy/server/heap_trim.h"
#include "proxy/server/http_handler.h"
#include "proxy/server/https_handler.h"
#include "proxy/server/server_log.h"
#include "proxy/server/socks_handler.h"
#include "proxy/server/upstream_health.h"

#include <QTcpSocket>

namespace {
// Per direction: at most this much is held unread in Qt's buffer, and a side is read only while
// the other side has less than kWriteBacklog waiting to be sent. 500 busy tunnels at once stay
// near 64 MiB (64 KiB each way measured twice that); one stream still keeps the kernel's
// buffers full and moves as fast.
constexpr qint64 kReadBuffer = 32 * 1024;
constexpr qint64 kWriteBacklog = 32 * 1024;
// Everything Qt holds for a side is taken at once, into one buffer the thread's connections
// share: each read is written on before the next, and hundreds of idle copies would be resident.
constexpr qint64 kChunk = kReadBuffer;
thread_local char t_chunk[kChunk];

int g_liveHandlers = 0;

bool isEndOfStream(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::RemoteHostClosedError;
}

// Plain and CONNECT requests are carried to their target by the node; a SOCKS5 client talks to
// the upstream itself, so what it gets says nothing about the node.
bool carriesRequests(RequestKind kind)
{
    return kind == RequestKind::http || kind == RequestKind::https;
}
}

ProxyHandler::ProxyHandler(QTcpSocket *client, const QHostAddress &socksAddress, quint16 socksPort,
                           std::chrono::milliseconds headerTimeout, UpstreamHealth *health)
    : m_socksAddress(socksAddress), m_socksPort(socksPort), m_client(client), m_health(health)
{
    ++g_liveHandlers;
    m_client->setParent(this); // survives the listening socket
    m_client->setReadBufferSize(kReadBuffer);
    m_headerDeadline.setSingleShot(true);
    m_headerDeadline.setInterval(headerTimeout);
}

ProxyHandler::~ProxyHandler()
{
    --g_liveHandlers;
    HeapTrim::soon(); // a burst of tunnels must not leave its buffers resident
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
    // Any local program can connect; one that never finishes its request must not hold a socket forever.
    connect(&m_headerDeadline, &QTimer::timeout, this, [this] {
        qCWarning(lcProxyServer) << "request header timed out.";
        destroy();
    });
    m_headerDeadline.start();
    if (m_client->bytesAvailable() > 0)
        onClientData();
}

void ProxyHandler::onClientData()
{
    qCDebug(lcProxyTrace) << "client data. size=" << m_client->bytesAvailable() << " state=" << int(m_status);
    switch (m_status) {
    case Status::init:
        break;
    case Status::pending: // left in the socket until the upstream is open, then read in order
    case Status::closing:
        return;
    case Status::running:
        pumpClientToRemote();
        return;
    }
    const QByteArray firstChunk = m_client->read(kChunk);
    m_kind = requestKind(firstChunk);
    m_headRequest = firstChunk.startsWith("HEAD ");
    switch (m_kind) {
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
    connect(handler, &ProtocolHandler::requestRefused, this, [this] {
        qCWarning(lcProxyServer) << "prepare failed. Invalid request";
        destroy();
    });
    connect(handler, &ProtocolHandler::prepareFailed, this, [this](const QString &reason) {
        qCWarning(lcProxyServer) << "prepare failed." << reason;
        reportUpstreamFailure();
        if (!answerBadGateway())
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
    connect(remote, &QAbstractSocket::bytesWritten, this, [this](qint64 written) {
        m_forwarded += written;
        pumpClientToRemote();
    });
    connect(remote, &QAbstractSocket::disconnected, this, [this] {
        qCDebug(lcProxyServer) << "handler done. clientClosed=" << m_clientClosed;
        onUpstreamEnded(true);
    });
    connect(remote, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (isEndOfStream(error))
            return;
        qCDebug(lcProxyServer) << "handler error.";
        onUpstreamEnded(false);
    });
    if (!feed(firstChunk))
        return;
    m_status = Status::running;
    QPointer<ProxyHandler> self(this);
    pumpClientToRemote();
    if (self)
        pumpRemoteToClient();
}

void ProxyHandler::onUpstreamEnded(bool clean)
{
    if (upstreamSilent()) {
        reportUpstreamFailure();
        if (answerBadGateway())
            return;
    }
    if (!clean)
        return destroy();
    m_handlerClosed = true;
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
        m_clientAnswered = true;
    }
    if (m_handler->requestComplete())
        m_headerDeadline.stop(); // relaying from here on, for as long as both sides like
    return true;
}

void ProxyHandler::pumpClientToRemote()
{
    if (m_status != Status::running || m_destroyed)
        return;
    QAbstractSocket *remote = m_handler->remote();
    while (!m_upstreamClosing && remote->bytesToWrite() < kWriteBacklog && m_client->bytesAvailable() > 0) {
        const qint64 size = m_client->read(t_chunk, qMin(kChunk, kWriteBacklog - remote->bytesToWrite()));
        if (size <= 0)
            break;
        if (m_handler->requestComplete()) // every handler relays what follows the request unchanged
            remote->write(t_chunk, size);
        else if (!feed(QByteArray(t_chunk, size)))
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
        // No more than the backlog has room for: what stays unread waits in one buffer, not two.
        const qint64 room = clientGone ? kChunk : kWriteBacklog - m_client->bytesToWrite();
        const qint64 size = remote->read(t_chunk, qMin(kChunk, room));
        qCDebug(lcProxyTrace) << "handler data. size=" << size;
        if (size <= 0)
            break;
        if (!m_upstreamAnswered) {
            m_upstreamAnswered = true;
            if (m_health && carriesRequests(m_kind))
                m_health->answered();
        }
        if (!clientGone) {
            m_client->write(t_chunk, size);
            m_clientAnswered = true;
        }
    }
    if (!m_handlerClosed || remote->bytesAvailable() > 0 || m_clientClosing)
        return;
    if (m_clientClosed || clientGone)
        return destroy();
    m_clientClosing = true;
    m_client->disconnectFromHost(); // sends what is queued, then closes; ends in onClientDone
}

bool ProxyHandler::upstreamSilent() const
{
    return carriesRequests(m_kind) && !m_upstreamAnswered && m_forwarded > 0 && m_handler->remote() &&
           m_handler->remote()->bytesAvailable() == 0;
}

void ProxyHandler::reportUpstreamFailure()
{
    qCWarning(lcProxyServer) << "no answer through the upstream.";
    if (m_health && carriesRequests(m_kind))
        m_health->failed();
}

bool ProxyHandler::answerBadGateway()
{
    const QByteArray reply = badGatewayReply(m_kind, m_headRequest);
    if (reply.isEmpty() || m_clientAnswered || m_client->state() != QAbstractSocket::ConnectedState)
        return false;
    m_status = Status::closing;
    if (m_handler) {
        m_handler->disconnect(this);
        m_handler->destroy();
    }
    m_client->write(reply);
    m_clientAnswered = true;
    m_client->disconnectFromHost(); // sends the answer, then closes; ends in onClientDone
    return true;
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
    m_headerDeadline.stop();
    m_client->disconnect(this);
    m_client->abort();
    if (m_handler) {
        m_handler->disconnect(this);
        m_handler->destroy();
    }
    m_handler = nullptr;
    deleteLater();
}
