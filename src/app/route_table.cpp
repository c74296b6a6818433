#include "app/route_table.h"

#include "app/service_registry.h"
#include "controllers/account_bindings.h"
#include "controllers/connect_controller.h"
#include "controllers/coupons_controller.h"
#include "controllers/inviter_code_controller.h"
#include "controllers/network_test_controller.h"
#include "controllers/nodes_controller.h"
#include "controllers/orders_controller.h"
#include "controllers/pay_controller.h"
#include "controllers/plans_controller.h"
#include "controllers/proxy_app_controller.h"
#include "controllers/redeem_controller.h"
#include "controllers/settings_controller.h"
#include "controllers/share_controller.h"
#include "controllers/smart_url_routes.h"
#include "controllers/socks_port_controller.h"
#include "controllers/ticket_routes.h"
#include "controllers/website_navigator.h"

namespace {
// One screen serves both routes; which one it is tells whether it came from the welcome flow.
RouteDef::Bind bindInviterCode(QStringView route)
{
    return [route = route.toString()](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
        r.put(InviterCodeController::create(r, route), uid);
    };
}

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
        {QStringLiteral("/plans"), {QStringLiteral("PlansPage"),
                                    [](ServiceRegistry &r, int uid, const QVariantMap &params, const QVariantMap &) {
                                        const QString level = params.value(QStringLiteral("level")).toString();
                                        if (auto *plans = PlansController::create(r, level))
                                            r.put(plans, uid);
                                    }}},
        {QStringLiteral("/personal/redeem"), {QStringLiteral("RedeemPage"),
                                              [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                                                  r.put(RedeemController::create(r), uid);
                                              }}},
        {QStringLiteral("/welcome/inviter_code"), {QStringLiteral("InviterCodePage"), bindInviterCode(u"/welcome/inviter_code")}},
        {QStringLiteral("/personal/inviter_code"), {QStringLiteral("InviterCodePage"), bindInviterCode(u"/personal/inviter_code")}},
        {QStringLiteral("/share"), {QStringLiteral("SharePage"),
                                    [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                                        r.put(ShareController::create(r), uid);
                                    }}},
        // One test controller at a time; it leaves with the route, after a running test wound down.
        {QStringLiteral("/network_test"), {QStringLiteral("NetworkTestPage"),
                                           [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                                               if (auto *test = NetworkTestController::create(r))
                                                   r.put(test, uid);
                                           }}},
        // The coupon choice of the purchase sheet below it.
        {QStringLiteral("/plans/coupons"), {QStringLiteral("SelectCouponPage"), {}, true}},
        // The payment of an order just made or reopened: its payment map is the arguments.
        {QStringLiteral("/pay"), {QStringLiteral("PayPage"),
                                  [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &args) {
                                      if (auto *pay = PayController::create(r, args, uid))
                                          r.put(pay, uid);
                                  },
                                  true}},
        {QStringLiteral("/personal/orders"), {QStringLiteral("OrdersPage"),
                                              [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                                                  if (auto *orders = OrdersController::create(r))
                                                      r.put(orders, uid);
                                              }}},
        // Its own instance, gone with the route: the plans screen above it keeps a separate one.
        {QStringLiteral("/personal/coupons"),
         {QStringLiteral("CouponsPage"), [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
              if (auto *coupons = CouponsController::create(r))
                  r.put(coupons, uid);
          }}},
        {QStringLiteral("/settings"), {QStringLiteral("SettingsPage"),
                                       [](ServiceRegistry &r, int, const QVariantMap &, const QVariantMap &) {
                                           r.ensure<SettingsController>([&r] { return SettingsController::create(r); });
                                       }}},
        {QStringLiteral("/settings/socks_port"),
         {QStringLiteral("SocksPortPage"), [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
              r.put(SocksPortController::create(r, uid), uid);
          }}},
        {QStringLiteral("/settings/smart_url"), SmartUrlRoutes::list()},
        {QStringLiteral("/settings/smart_url/edit"), SmartUrlRoutes::edit()},
        {QStringLiteral("/settings/smart_url/edit/strategy"), SmartUrlRoutes::strategy()},
        {QStringLiteral("/settings/proxy_app"),
         {QStringLiteral("ProxyAppPage"), [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
              r.put(ProxyAppController::create(r, uid), uid);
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
