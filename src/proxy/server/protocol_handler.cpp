#include "proxy/server/protocol_handler.h"

#include "platform/half_close.h"
#include "proxy/server/server_log.h"

#include <QAbstractSocket>

void ProtocolHandler::prepare(const QHostAddress &socksAddress, quint16 socksPort, const QByteArray &firstChunk)
{
    m_opening = connectUpstream(socksAddress, socksPort, firstChunk);
    if (!m_opening)
        emit requestRefused();
}

void ProtocolHandler::upstreamReady()
{
    m_remote = m_opening;
    connect(m_remote, &QAbstractSocket::disconnected, this, [] { qCDebug(lcProxyServer) << "remote socket done."; });
    connect(m_remote, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError)
            qCWarning(lcProxyServer) << "remote socket error." << m_remote->errorString();
    });
    emit prepared();
}

void ProtocolHandler::upstreamFailed(const QString &reason)
{
    if (m_opening)
        m_opening->deleteLater();
    m_opening = nullptr;
    emit prepareFailed(reason);
}

void ProtocolHandler::close()
{
    if (!m_remote || m_closing)
        return;
    m_closing = true;
    connect(m_remote, &QAbstractSocket::bytesWritten, this, &ProtocolHandler::shutdownWhenFlushed);
    shutdownWhenFlushed();
}

void ProtocolHandler::shutdownWhenFlushed()
{
    if (m_remote->bytesToWrite() > 0)
        return;
    disconnect(m_remote, &QAbstractSocket::bytesWritten, this, &ProtocolHandler::shutdownWhenFlushed);
    shutdownSending(m_remote);
}

void ProtocolHandler::destroy()
{
    QAbstractSocket *socket = m_remote ? m_remote : m_opening;
    m_remote = m_opening = nullptr;
    if (!socket)
        return;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}
