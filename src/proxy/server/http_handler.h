#pragma once
#include "proxy/server/header_handler.h"

// A plain proxy request: the header is rewritten for the origin, the rest relayed unchanged
// through a SOCKS5 connection to the URI's host.
class HttpHandler : public HeaderHandler
{
    Q_OBJECT
public:
    using HeaderHandler::HeaderHandler;

protected:
    std::optional<ProxyTarget> target(const QByteArray &firstChunk) const override { return httpTarget(firstChunk); }
    Disposal headerComplete(const QByteArray &header, const QByteArray &rest) override;
};
