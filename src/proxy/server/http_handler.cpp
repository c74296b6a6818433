#include "proxy/server/http_handler.h"

Disposal HttpHandler::headerComplete(const QByteArray &header, const QByteArray &rest)
{
    remote()->write(rewriteHttpHeader(header) + rest);
    return {};
}
