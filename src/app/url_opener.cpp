#include "app/url_opener.h"

#include "app/clipboard.h"
#include "app/router.h"
#include "platform/url_launcher.h"
#include "util/logger.h"
#include "util/messenger.h"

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
} // namespace

UrlOpener::UrlOpener(Router &router, UrlLauncher &launcher, Clipboard &clipboard, Messenger &messenger,
                     QObject *parent)
    : QObject(parent), m_router(router), m_launcher(launcher), m_clipboard(clipboard), m_messenger(messenger)
{
}

bool UrlOpener::canOpenUrl(const QString &text) const
{
    const auto url = parse(text);
    if (!url)
        return false;
    if (url->scheme() == u"kivo")
        return true;
    return KivoUrl::isExternalScheme(url->scheme()) && m_launcher.canLaunch(*url);
}

bool UrlOpener::openUrl(const QString &text)
{
    const auto url = parse(text);
    if (!url)
        return false;
    if (url->scheme() == u"kivo")
        return openRoute(*url);
    if (!KivoUrl::isExternalScheme(url->scheme())) {
        qCWarning(lcRouter) << "refusing to open a link with scheme" << url->scheme();
        return false;
    }
    if (m_launcher.canLaunch(*url) && m_launcher.launch(*url))
        return true;
    qCWarning(lcRouter).noquote() << QStringLiteral("nothing here opens %1 links; the link was copied").arg(url->scheme());
    copy(text);
    return false;
}

bool UrlOpener::openWebUrl(const QString &text)
{
    if (KivoUrl::isHttpUrl(text))
        return openUrl(text);
    qCWarning(lcRouter) << "not a web address; it was copied instead of opened";
    copy(text);
    return false;
}

bool UrlOpener::knowsLink(const QString &text) const
{
    if (!KivoUrl::isRouteUrl(text))
        return true;
    const QString route = QUrl(text).path();
    return m_router.knowsRoute(route) && !m_router.needsArguments(route);
}

void UrlOpener::copy(const QString &text)
{
    m_clipboard.setText(text);
    m_messenger.show(kCopiedNotice);
}

bool UrlOpener::openRoute(const QUrl &url)
{
    const QString route = url.path();
    if (m_router.needsArguments(route)) {
        qCWarning(lcRouter) << "refusing link to a route that needs arguments:" << route;
        return false;
    }
    QVariantMap params;
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        params.insert(key, value);
    m_router.push(route, params);
    return true;
}
