#pragma once
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>

class ServiceRegistry;

// What a route shows and which controllers its binding registers.
struct RouteDef
{
    // Registers the route's controllers (route-bound ones under routeUid, the route instance) and
    // answers what the page is created with: its controllers, by property name.
    using Bind = std::function<QVariantMap(ServiceRegistry &, int routeUid, const QVariantMap &params,
                                           const QVariantMap &args)>;

    QString page; // QML file name (without .qml) under qml/pages
    Bind bind;
    // The route cannot be shown without in-memory arguments (so a link cannot open it).
    bool needsArguments = false;
};

namespace RouteTable {
inline const QString kInitialRoute = QStringLiteral("/startup");
// The route of that name; unknown names show the start-up screen.
const RouteDef &lookup(const QString &name);
} // namespace RouteTable
