#include "util/url.h"


#include <QUrl>

namespace {
std::optional<QUrl> parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}
} // namespace

bool KivoUrl::isRouteUrl(const QString &text)
{
    const auto url = parse(text);
    return url && url->scheme() == u"kivo";
}

bool KivoUrl::isHttpUrl(const QString &text)
{
    const auto url = parse(text);
    return url && (url->scheme() == u"http" || url->scheme() == u"https") && !url->authority().isEmpty();
}

bool KivoUrl::isSecureUrl(const QString &text)
{
    const auto url = parse(text);
    return url && !url->authority().isEmpty() && url->path().startsWith(u'/');
}

bool KivoUrl::isExternalScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

QString KivoUrl::mailtoUrl(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}
