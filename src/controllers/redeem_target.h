#pragma once
#include <QString>
#include <QVariantMap>

class Router;

// Where the redeem dialog's "查看" leads, read from the server's uri: a screen of the route
// table (a route name or a kivo link, with the link's query as parameters) or a web address.
// Anything else leads nowhere, and the dialog offers only "確定": an unknown route would show the
// start-up screen, which replaces the whole stack, and a route that needs arguments cannot be
// shown from a link.
struct RedeemTarget
{
    enum class Kind { None, Route, Web };
    Kind kind = Kind::None;
    QString route;      // Kind::Route
    QVariantMap params; // Kind::Route
    QString url;        // Kind::Web

    static RedeemTarget resolve(const QString &uri, const Router &router);
};
