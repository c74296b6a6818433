#include "proxy/server/bad_gateway.h"

#include <QString>

QByteArray badGatewayReply(RequestKind kind, bool headRequest)
{
    switch (kind) {
    case RequestKind::https:
        return QByteArrayLiteral("HTTP/1.1 502 Bad Gateway\r\n\r\n");
    case RequestKind::http: {
        const QByteArray body = QStringLiteral("線路沒有回應，無法打開這個網頁。請稍後再試或切換線路。\n").toUtf8();
        return "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + (headRequest ? QByteArray() : body);
    }
    case RequestKind::socks5:
    case RequestKind::unknown:
        break;
    }
    return {};
}
