#pragma once
#include "proxy/server/header_handler.h"

// A CONNECT tunnel: the request header is answered with 200 once complete and never sent
// upstream; everything after it is relayed unchanged through a SOCKS5 connection.
class HttpsHandler : public HeaderHandler
{
    Q_OBJECT
public:
    using HeaderHandler::HeaderHandler;

protected:
    std::optional<ProxyTarget> target(const QByteArray &firstChunk) const override { return connectTarget(firstChunk); }
    Disposal headerComplete(const QByteArray &header, const QByteArray &rest) override;
};
