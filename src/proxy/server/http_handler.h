#pragma once
#include "proxy/server/http_header.h"
#include "proxy/server/protocol_handler.h"

// A plain proxy request: the header is rewritten for the origin, the rest relayed unchanged
// through a SOCKS5 connection to the URI's host.
class HttpHandler : public ProtocolHandler
{
    Q_OBJECT
public:
    using ProtocolHandler::ProtocolHandler;
    Disposal dispose(const QByteArray &bytes) override;

protected:
    QAbstractSocket *connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                     const QByteArray &firstChunk) override;

private:
    bool m_headerSent = false;
    HeaderBuffer m_header;
};
