#pragma once
#include "proxy/server/http_header.h"
#include "proxy/server/protocol_handler.h"

// A CONNECT tunnel: the request header is answered with 200 once complete and never sent
// upstream; everything after it is relayed unchanged through a SOCKS5 connection.
class HttpsHandler : public ProtocolHandler
{
    Q_OBJECT
public:
    using ProtocolHandler::ProtocolHandler;
    Disposal dispose(const QByteArray &bytes) override;

protected:
    QAbstractSocket *connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                     const QByteArray &firstChunk) override;

private:
    bool m_established = false;
    HeaderBuffer m_header;
};
