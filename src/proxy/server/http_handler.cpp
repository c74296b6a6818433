#include "proxy/server/http_handler.h"

#include "proxy/server/proxy_request.h"
#include "proxy/server/socks_socket.h"

QAbstractSocket *HttpHandler::connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                              const QByteArray &firstChunk)
{
    const std::optional<ProxyTarget> target = httpTarget(firstChunk);
    if (!target)
        return nullptr;
    auto *socket = new SocksSocket(this);
    connect(socket, &SocksSocket::tunnelReady, this, &HttpHandler::upstreamReady);
    connect(socket, &SocksSocket::tunnelFailed, this, &HttpHandler::upstreamFailed);
    socket->connectThrough(socksAddress, socksPort, target->host, target->port);
    return socket;
}

Disposal HttpHandler::dispose(const QByteArray &bytes)
{
    if (m_headerSent) {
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
    m_headerSent = true;
    remote()->write(rewriteHttpHeader(m_header.header()) + m_header.rest());
    return {};
}
