#include "controllers/redeem_target.h"

#include "app/route_table.h"
#include "app/router.h"
#include "util/url.h"

#include <QUrl>
#include <QUrlQuery>

RedeemTarget RedeemTarget::resolve(const QString &uri, const Router &router)
{
    if (KivoUrl::isHttpUrl(uri))
        return {.kind = Kind::Web, .url = uri};
    const QUrl url(uri, QUrl::StrictMode);
    const bool routeName = url.scheme().isEmpty() && uri.startsWith(u'/') && !uri.startsWith(QStringLiteral("//"));
    const bool link = url.scheme() == u"kivo" && url.authority().isEmpty();
    if (uri.isEmpty() || !url.isValid() || !(routeName || link))
        return {};
    const QString route = url.path();
    // The start-up screen is not a place to look at a reward: it leaves for another screen by itself.
    if (route == RouteTable::kInitialRoute || !router.knowsRoute(route) || router.needsArguments(route))
        return {};
    RedeemTarget target{.kind = Kind::Route, .route = route};
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        target.params.insert(key, value);
    return target;
}
