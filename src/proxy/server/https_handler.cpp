#include "proxy/server/https_handler.h"

Disposal HttpsHandler::headerComplete(const QByteArray &, const QByteArray &rest)
{
    // A client may send its first tunnel bytes right behind the header; they belong upstream.
    if (!rest.isEmpty())
        remote()->write(rest);
    return {QByteArrayLiteral("HTTP/1.1 200 Connection Established\r\nConnection: close\r\n\r\n")};
}
