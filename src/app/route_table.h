#pragma once
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <functional>

class ServiceRegistry;

// What a route shows and which controllers its binding registers.
struct RouteDef
{
    QString page; // QML file name (without .qml) under qml/pages
    // Registers the route's controllers; routeUid binds route-bound ones to this route instance.
    using Bind = std::function<void(ServiceRegistry &, int routeUid, const QVariantMap &params, const QVariantMap &args)>;
    Bind bind;
    // The route cannot be shown without in-memory arguments (so a link cannot open it).
    bool needsArguments = false;
};

namespace RouteTable {
inline const QString kInitialRoute = QStringLiteral("/startup");
// The route of that name; unknown names show the start-up screen.
const RouteDef &lookup(const QString &name);
} // namespace RouteTable
