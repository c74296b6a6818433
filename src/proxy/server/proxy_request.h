#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// What a local client asks for, read from the first bytes it sends.
enum class RequestKind { socks5, https, http, unknown };

struct ProxyTarget
{
    QString host;
    quint16 port = 0;
    bool operator==(const ProxyTarget &) const = default;
};

RequestKind requestKind(const QByteArray &firstChunk);

// "CONNECT host:port ..." → host and port; a target of other shape (an IPv6 literal, no port) is refused.
std::optional<ProxyTarget> connectTarget(const QByteArray &firstChunk);

// "METHOD absolute-URI ..." → host and port of the URI (scheme default when none is given).
std::optional<ProxyTarget> httpTarget(const QByteArray &firstChunk);
