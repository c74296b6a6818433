#include "proxy/server/https_handler.h"

#include "proxy/server/proxy_request.h"
#include "proxy/server/socks_socket.h"

QAbstractSocket *HttpsHandler::connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                               const QByteArray &firstChunk)
{
    const std::optional<ProxyTarget> target = connectTarget(firstChunk);
    if (!target)
        return nullptr;
    auto *socket = new SocksSocket(this);
    connect(socket, &SocksSocket::tunnelReady, this, &HttpsHandler::upstreamReady);
    connect(socket, &SocksSocket::tunnelFailed, this, &HttpsHandler::upstreamFailed);
    socket->connectThrough(socksAddress, socksPort, target->host, target->port);
    return socket;
}

Disposal HttpsHandler::dispose(const QByteArray &bytes)
{
    if (m_established) {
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
    m_established = true;
    // A client may send its first tunnel bytes right behind the header; they belong upstream.
    const QByteArray early = m_header.rest();
    if (!early.isEmpty())
        remote()->write(early);
    return {QByteArrayLiteral("HTTP/1.1 200 Connection Established\r\nConnection: close\r\n\r\n")};
}
