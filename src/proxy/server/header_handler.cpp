#include "proxy/server/header_handler.h"

#include "proxy/server/socks_socket.h"

QAbstractSocket *HeaderHandler::connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                                const QByteArray &firstChunk)
{
    const std::optional<ProxyTarget> where = target(firstChunk);
    if (!where)
        return nullptr;
    auto *socket = new SocksSocket(this);
    connect(socket, &SocksSocket::tunnelReady, this, &HeaderHandler::upstreamReady);
    connect(socket, &SocksSocket::tunnelFailed, this, &HeaderHandler::upstreamFailed);
    socket->connectThrough(socksAddress, socksPort, where->host, where->port);
    return socket;
}

Disposal HeaderHandler::dispose(const QByteArray &bytes)
{
    if (m_headerDone) {
        remote()->write(bytes);
        return {};
    }
    switch (m_header.append(bytes)) {
    case HeaderBuffer::Status::incomplete:
        return {};
    case HeaderBuffer::Status::tooLarge:
        return {{}, true};
    case HeaderBuffer::Status::complete:
        break;
    }
    m_headerDone = true;
    return headerComplete(m_header.header(), m_header.rest());
}
