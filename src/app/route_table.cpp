#include "app/route_table.h"

#include "app/service_registry.h"
#include "controllers/account_bindings.h"
#include "controllers/connect_controller.h"
#include "controllers/nodes_controller.h"
#include "controllers/ticket_routes.h"
#include "controllers/website_navigator.h"

namespace {
const QHash<QString, RouteDef> &routes()
{
    static const QHash<QString, RouteDef> table{
        {QStringLiteral("/startup"), {QStringLiteral("StartupPage"), {}, false}},
        {QStringLiteral("/welcome"), {QStringLiteral("WelcomePage"),
                                      [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                                          bindWelcomeController(r, uid);
                                      }}},
        {QStringLiteral("/login"), {QStringLiteral("LoginPage"),
                                    [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                                        bindLoginController(r, uid);
                                    }}},
        {QStringLiteral("/home"), {QStringLiteral("HomePage"),
                                   [](ServiceRegistry &r, int, const QVariantMap &, const QVariantMap &) {
                                       bindHomeControllers(r);
                                       r.ensure<ConnectController>([&r] { return ConnectController::create(r); });
                                       r.ensure<WebsiteNavigator>([&r] { return WebsiteNavigator::create(r); });
                                   }}},
        {QStringLiteral("/nodes"), {QStringLiteral("NodesPage"),
                                    [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                                        if (auto *nodes = NodesController::create(r))
                                            r.put(nodes, uid);
                                    }}},
        {QStringLiteral("/support/tickets"), TicketRoutes::list()},
        {QStringLiteral("/support/tickets/create"), TicketRoutes::create()},
        {QStringLiteral("/support/tickets/detail"), TicketRoutes::detail()},
        {QStringLiteral("/support/tickets/detail/response"), TicketRoutes::response()},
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
