#include "app/route_table.h"

#include "app/service_registry.h"

namespace {
const QHash<QString, RouteDef> &routes()
{
    static const QHash<QString, RouteDef> table{
        {QStringLiteral("/startup"), {QStringLiteral("StartupPage"), {}, false}},
        {QStringLiteral("/welcome"), {QStringLiteral("WelcomePage"), {}, false}},
        {QStringLiteral("/home"), {QStringLiteral("HomePage"), {}, false}},
    };
    return table;
}
} // namespace

const RouteDef &RouteTable::lookup(const QString &name)
{
    const auto &table = routes();
    const auto it = table.find(name);
    return it != table.end() ? *it : *table.find(kInitialRoute);
}
