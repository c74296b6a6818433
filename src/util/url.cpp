#include "util/url.h"

#include "app/router.h"
#include "platform/url_launcher.h"
#include "util/logger.h"

#include <QUrl>
#include <QUrlQuery>

namespace {
std::optional<QUrl> parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

bool isExternalScheme(const QString &scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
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

UrlOpener::UrlOpener(Router &router, UrlLauncher &launcher, QObject *parent)
    : QObject(parent), m_router(router), m_launcher(launcher)
{
}

bool UrlOpener::canOpenUrl(const QString &text) const
{
    const auto url = parse(text);
    if (!url)
        return false;
    if (url->scheme() == u"kivo")
        return true;
    return isExternalScheme(url->scheme()) && m_launcher.canLaunch(*url);
}

bool UrlOpener::openUrl(const QString &text)
{
    const auto url = parse(text);
    if (!url)
        return false;
    if (url->scheme() == u"kivo") {
        const QString route = url->path();
        if (m_router.needsArguments(route)) {
            qCWarning(lcRouter) << "refusing link to a route that needs arguments:" << route;
            return false;
        }
        QVariantMap params;
        for (const auto &[key, value] : QUrlQuery(*url).queryItems(QUrl::FullyDecoded))
            params.insert(key, value);
        m_router.push(route, params);
        return true;
    }
    if (!isExternalScheme(url->scheme())) {
        qCWarning(lcRouter) << "refusing to open a link with scheme" << url->scheme();
        return false;
    }
    return m_launcher.canLaunch(*url) && m_launcher.launch(*url);
}
