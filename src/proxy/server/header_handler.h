#pragma once
#include "proxy/server/http_header.h"
#include "proxy/server/protocol_handler.h"
#include "proxy/server/proxy_request.h"

#include <optional>

// A client that speaks an HTTP request header first (plain request or CONNECT): the upstream is
// a SOCKS5 tunnel to the header's target; the header is collected whole (up to the buffer's cap)
// before anything goes upstream, and everything after it is relayed unchanged.
class HeaderHandler : public ProtocolHandler
{
    Q_OBJECT
public:
    using ProtocolHandler::ProtocolHandler;
    Disposal dispose(const QByteArray &bytes) final;
    bool requestComplete() const final { return m_headerDone; }

protected:
    QAbstractSocket *connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                     const QByteArray &firstChunk) final;
    // Where the request in the first chunk goes; none for a request this handler cannot serve.
    virtual std::optional<ProxyTarget> target(const QByteArray &firstChunk) const = 0;
    // Handles the complete header; what follows it in the same bytes is rest.
    virtual Disposal headerComplete(const QByteArray &header, const QByteArray &rest) = 0;

private:
    bool m_headerDone = false;
    HeaderBuffer m_header;
};
