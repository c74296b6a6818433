#include "proxy/server/proxy_request.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {
bool isSocks5Greeting(const QByteArray &chunk)
{
    // Method 0 (no authentication) alone or with method 1 or 2.
    static const QByteArray greetings[] = {QByteArray("\x05\x01\x00", 3), QByteArray("\x05\x02\x00\x01", 4),
                                           QByteArray("\x05\x02\x00\x02", 4)};
    for (const QByteArray &greeting : greetings) {
        if (chunk == greeting)
            return true;
    }
    return false;
}

std::optional<quint16> decimalPort(const QString &text)
{
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (QChar c : text) {
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    }
    const int port = text.toInt();
    if (port > 65535)
        return std::nullopt;
    return quint16(port);
}
}

RequestKind requestKind(const QByteArray &firstChunk)
{
    if (isSocks5Greeting(firstChunk))
        return RequestKind::socks5;
    const QString text = QString::fromUtf8(firstChunk);
    if (text.startsWith(QLatin1String("CONNECT")))
        return RequestKind::https;
    static const char *const methods[] = {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "TRACE", "PATCH"};
    for (const char *method : methods) {
        if (text.startsWith(QLatin1String(method)))
            return RequestKind::http;
    }
    return RequestKind::unknown;
}

std::optional<ProxyTarget> connectTarget(const QByteArray &firstChunk)
{
    static const QRegularExpression pattern(QStringLiteral("^CONNECT (\\S+) "));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(firstChunk));
    if (!match.hasMatch())
        return std::nullopt;
    const QStringList pieces = match.captured(1).split(QLatin1Char(':'));
    if (pieces.size() != 2 || pieces.at(0).isEmpty())
        return std::nullopt;
    const std::optional<quint16> port = decimalPort(pieces.at(1));
    if (!port)
        return std::nullopt;
    return ProxyTarget {pieces.at(0), *port};
}

std::optional<ProxyTarget> httpTarget(const QByteArray &firstChunk)
{
    // Only the request line must be valid UTF-8: a body in the same chunk may be any bytes.
    const qsizetype lineEnd = firstChunk.indexOf("\r\n");
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString line = decoder(lineEnd < 0 ? firstChunk : firstChunk.left(lineEnd));
    if (decoder.hasError())
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^(\\S+) (\\S+) "));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    // Browsers leave characters such as "{", "|" and "^" unescaped in paths and queries; only
    // the host and port matter here.
    const QUrl uri(match.captured(2), QUrl::TolerantMode);
    // The name goes to the SOCKS5 server for resolution there, so in its ASCII (IDNA) form.
    const QString host = uri.host(QUrl::EncodeUnicode);
    if (!uri.isValid() || host.isEmpty())
        return std::nullopt;
    int port = uri.port();
    if (port < 0) {
        const QString scheme = uri.scheme().toLower();
        port = scheme == QLatin1String("http") ? 80 : scheme == QLatin1String("https") ? 443 : -1;
    }
    if (port < 0 || port > 65535)
        return std::nullopt;
    return ProxyTarget {host, quint16(port)};
}
