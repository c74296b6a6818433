#pragma once
#include "proxy/server/protocol_handler.h"

// A SOCKS5 client: its bytes, greeting included, go unchanged to the upstream SOCKS5 server.
class SocksHandler : public ProtocolHandler
{
    Q_OBJECT
public:
    using ProtocolHandler::ProtocolHandler;
    Disposal dispose(const QByteArray &bytes) override;

protected:
    QAbstractSocket *connectUpstream(const QHostAddress &socksAddress, quint16 socksPort,
                                     const QByteArray &firstChunk) override;
};
