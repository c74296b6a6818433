#include "app/route_table.h"

#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/connect_controller.h"
#include "controllers/controller_context.h"
#include "controllers/coupons_controller.h"
#include "controllers/devices_controller.h"
#include "controllers/email_controller.h"
#include "controllers/diagnose_controller.h"
#include "controllers/home_controller.h"
#include "controllers/inviter_code_controller.h"
#include "controllers/login_controller.h"
#include "controllers/main_controller.h"
#include "controllers/network_test_controller.h"
#include "controllers/nodes_controller.h"
#include "controllers/orders_controller.h"
#include "controllers/password_controller.h"
#include "controllers/personal_controller.h"
#include "controllers/pay_controller.h"
#include "controllers/plans_controller.h"
#include "controllers/protocol_controller.h"
#include "controllers/proxy_app_controller.h"
#include "controllers/recovery_controller.h"
#include "controllers/questions_controller.h"
#include "controllers/redeem_controller.h"
#include "controllers/settings_controller.h"
#include "controllers/share_controller.h"
#include "controllers/smart_url_routes.h"
#include "controllers/socks_port_controller.h"
#include "controllers/support_controller.h"
#include "controllers/ticket_routes.h"
#include "controllers/user_plans_controller.h"
#include "controllers/website_navigator.h"
#include "controllers/welcome_controller.h"
#include "controllers/version.h"
#include "util/app_info.h"
#include "rpc/kivo_dio.h"
#include "services/platform_channel.h"
#include "services/system_tray.h"


namespace {
using ContextBind =
    std::function<QVariantMap(ServiceRegistry &, const ControllerContext &, int routeUid, const QVariantMap &params)>;

// A binding over the controller context. A registry without the application's services (some
// tests) binds nothing.
RouteDef::Bind withContext(ContextBind bind)
{
    return [bind = std::move(bind)](ServiceRegistry &registry, int routeUid, const QVariantMap &params,
                                    const QVariantMap &) {
        const std::optional<ControllerContext> context = ControllerContext::from(registry);
        return context ? bind(registry, *context, routeUid, params) : QVariantMap();
    };
}

QVariantMap pageController(QObject *controller)
{
    return {{QStringLiteral("controller"), QVariant::fromValue(controller)}};
}

// A route whose one controller is made by make(registry, routeUid) and bound to the route.
template <class Make> RouteDef::Bind bindOne(Make make)
{
    return [make](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
        return pageController(r.put(make(r, uid), uid));
    };
}

// A screen whose controller is made from the context alone.
template <class Controller> RouteDef::Bind bindWithContext()
{
    return withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
        return pageController(r.put(new Controller(c), uid));
    });
}

// The recovery screens; the second e-mail step gets the address the first one confirmed.
RouteDef::Bind bindRecovery()
{
    return withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &params) {
        return pageController(r.put(new RecoveryController(c, params.value(QStringLiteral("email")).toString()), uid));
    });
}

// A legal document that ships with the program.
RouteDef::Bind bindDocument(const QString &title, const QString &path)
{
    return bindOne([title, path](ServiceRegistry &, int) { return new ProtocolController(title, path); });
}

// One screen serves both routes; which one it is tells whether it came from the welcome flow.
RouteDef::Bind bindInviterCode(const QString &route)
{
    return bindOne([route](ServiceRegistry &r, int) { return InviterCodeController::create(r, route); });
}

// A node picked on a nodes screen becomes current through the connect screen's controller of the
// moment (the home screen's controllers are renewed at sign-in).
NodesController::Hooks nodesThroughConnect(ServiceRegistry &registry)
{
    NodesController::Hooks hooks;
    hooks.useNode = [&registry](const Node &node) {
        if (auto *connect = registry.find<ConnectController>())
            connect->updateNode(node);
    };
    return hooks;
}

// The tray service is looked up at each change: it may come and go.
std::function<void(bool)> trayConnectedLook(ServiceRegistry &registry)
{
    return [&registry](bool connected) {
        if (auto *tray = registry.find<SystemTrayService>())
            tray->changeConnectColor(connected);
    };
}

// The connect screen's controller is renewed at sign-in: whoever outlives it looks it up.
std::function<ConnectController *()> connectOfTheMoment(ServiceRegistry &registry)
{
    return [&registry] { return registry.find<ConnectController>(); };
}

// The plans screen and its coupon choice above it share the plans screen's controller.
QVariantMap bindPlans(ServiceRegistry &registry, const ControllerContext &context, int routeUid, const QVariantMap &params)
{
    const QString level = params.value(QStringLiteral("level")).toString();
    return pageController(
        registry.put(PlansController::create(context, registry.find<HomeController>(), level), routeUid));
}

QVariantMap bindCouponChoice(ServiceRegistry &registry, const ControllerContext &context)
{
    const QList<RouteEntry> &stack = context.router.stack();
    const auto plans = std::find_if(stack.crbegin(), stack.crend(),
                                    [](const RouteEntry &entry) { return entry.name == QStringLiteral("/plans"); });
    return pageController(plans != stack.crend() ? registry.find<PlansController>(plans->uid) : nullptr);
}

QVariantMap bindSettings(ServiceRegistry &registry, const ControllerContext &context)
{
    auto *settings =
        registry.ensure<SettingsController>([&] { return SettingsController::create(context, connectOfTheMoment(registry), registry.find<SystemTrayService>()); });
    return {{QStringLiteral("controller"), QVariant::fromValue(settings)},
            {QStringLiteral("home"), QVariant::fromValue(registry.find<HomeController>())},
            {QStringLiteral("connect"), QVariant::fromValue(registry.find<ConnectController>())}};
}

// The home screen's controllers are permanent (dropped at sign-in and logout); its website
// navigation, and the node list that the website sheet makes, belong to this home screen.
QVariantMap bindHome(ServiceRegistry &registry, const ControllerContext &context, int routeUid, const QVariantMap &)
{
    // A registry without the window's channel (some tests) closes nothing.
    if (auto *channel = registry.find<PlatformChannelService>()) {
        registry.ensure<MainController>([&] {
            return new MainController(context.vpn, context.alerts, *channel,
                                      [&registry] { return registry.find<NetworkTestController>(); });
        });
    }
    auto *home = registry.ensure<HomeController>([&] {
        HomeController::Options options;
        options.dio = KivoDio::instance();
        options.version = VersionCheck::make();
        return new HomeController(context, std::move(options));
    });
    auto *connect = registry.ensure<ConnectController>([&] {
        ConnectController::Hooks hooks;
        hooks.trayConnected = trayConnectedLook(registry);
        return new ConnectController(context, std::move(hooks));
    });
    registry.ensure<SettingsController>([&] { return SettingsController::create(context, connectOfTheMoment(registry), registry.find<SystemTrayService>()); });
    WebsiteNavigator::Hooks hooks;
    hooks.ensureNodeList = [&registry, context, routeUid] {
        registry.ensure<NodesController>(
            [&] { return new NodesController(context, nodesThroughConnect(registry)); }, routeUid);
    };
    auto *navigator = registry.put(new WebsiteNavigator(context, connect, std::move(hooks)), routeUid);
    return {{QStringLiteral("controller"), QVariant::fromValue(home)},
            {QStringLiteral("connect"), QVariant::fromValue(connect)},
            {QStringLiteral("navigator"), QVariant::fromValue(navigator)}};
}

const QHash<QString, RouteDef> &routes()
{
    static const QHash<QString, RouteDef> table{
        {QStringLiteral("/startup"), {QStringLiteral("StartupPage"), {}, false}},
        {QStringLiteral("/welcome"),
         {QStringLiteral("WelcomePage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
              return pageController(r.put(new WelcomeController(c), uid));
          })}},
        {QStringLiteral("/login"),
         {QStringLiteral("LoginPage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
              return pageController(r.put(new LoginController(c), uid));
          })}},
        {QStringLiteral("/home"), {QStringLiteral("HomePage"), withContext(bindHome)}},
        {QStringLiteral("/nodes"),
         {QStringLiteral("NodesPage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
              return pageController(r.put(new NodesController(c, nodesThroughConnect(r)), uid));
          })}},
        {QStringLiteral("/plans"), {QStringLiteral("PlansPage"), withContext(bindPlans)}},
        {QStringLiteral("/personal/redeem"),
         {QStringLiteral("RedeemPage"), bindOne([](ServiceRegistry &r, int) { return RedeemController::create(r); })}},
        {QStringLiteral("/welcome/inviter_code"),
         {QStringLiteral("InviterCodePage"), bindInviterCode(QStringLiteral("/welcome/inviter_code"))}},
        {QStringLiteral("/personal/inviter_code"),
         {QStringLiteral("InviterCodePage"), bindInviterCode(QStringLiteral("/personal/inviter_code"))}},
        {QStringLiteral("/share"),
         {QStringLiteral("SharePage"), bindOne([](ServiceRegistry &r, int) { return ShareController::create(r); })}},
        // One test controller at a time; it leaves with the route, after a running test wound down.
        {QStringLiteral("/network_test"),
         {QStringLiteral("NetworkTestPage"), bindOne([](ServiceRegistry &r, int) { return NetworkTestController::create(r); })}},
        // The coupon choice of the purchase sheet below it.
        {QStringLiteral("/plans/coupons"),
         {QStringLiteral("SelectCouponPage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int, const QVariantMap &) {
              return bindCouponChoice(r, c);
          }),
          true}},
        // The payment of an order just made or reopened: its payment map is the arguments.
        {QStringLiteral("/pay"),
         {QStringLiteral("PayPage"),
          [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &args) {
              return pageController(r.put(PayController::create(r, args, uid), uid));
          },
          true}},
        {QStringLiteral("/personal/plans"),
         {QStringLiteral("UserPlansPage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
              return pageController(r.put(UserPlansController::create(c), uid));
          })}},
        {QStringLiteral("/personal/orders"),
         {QStringLiteral("OrdersPage"), bindOne([](ServiceRegistry &r, int) { return OrdersController::create(r); })}},
        // Its own instance, gone with the route: the plans screen above it keeps a separate one.
        {QStringLiteral("/personal/coupons"),
         {QStringLiteral("CouponsPage"), bindOne([](ServiceRegistry &r, int) { return CouponsController::create(r); })}},
        {QStringLiteral("/about"),
         {QStringLiteral("AboutPage"),
          [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
              // A fresh checker of this page's own; none when no updater is installed.
              std::unique_ptr<VersionCheck> check = VersionCheck::make();
              auto *version = dynamic_cast<Version *>(check.get());
              if (!version)
                  return QVariantMap();
              check.release();
              const auto *info = r.find<AppInfo>();
              return QVariantMap{{QStringLiteral("version"), QVariant::fromValue(r.put(version, uid))},
                                 {QStringLiteral("appName"), info ? info->name() : QString()},
                                 {QStringLiteral("appVersion"), info ? info->version() : QString()}};
          }}},
        {QStringLiteral("/settings"),
         {QStringLiteral("SettingsPage"), withContext([](ServiceRegistry &r, const ControllerContext &c, int, const QVariantMap &) {
              return bindSettings(r, c);
          })}},
        {QStringLiteral("/settings/socks_port"),
         {QStringLiteral("SocksPortPage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
              return pageController(r.put(SocksPortController::create(c, r.find<SettingsController>(), uid), uid));
          })}},
        {QStringLiteral("/settings/smart_url"), SmartUrlRoutes::list()},
        {QStringLiteral("/settings/smart_url/edit"), SmartUrlRoutes::edit()},
        {QStringLiteral("/settings/smart_url/edit/strategy"), SmartUrlRoutes::strategy()},
        {QStringLiteral("/settings/proxy_app"),
         {QStringLiteral("ProxyAppPage"), bindOne([](ServiceRegistry &r, int uid) { return ProxyAppController::create(r, uid); })}},
        // Every visit loads again, so each has its own controller.
        {QStringLiteral("/personal"), {QStringLiteral("PersonalPage"), bindWithContext<PersonalController>()}},
        {QStringLiteral("/personal/devices"), {QStringLiteral("DevicesPage"), bindWithContext<DevicesController>()}},
        {QStringLiteral("/personal/email"), {QStringLiteral("EmailPage"), bindWithContext<EmailController>()}},
        {QStringLiteral("/personal/password"), {QStringLiteral("PasswordPage"), bindWithContext<PasswordController>()}},
        {QStringLiteral("/forgot"), {QStringLiteral("ForgotPage"), {}}},
        {QStringLiteral("/forgot/account_by_order"), {QStringLiteral("OrderForgotAccountPage"), bindRecovery()}},
        {QStringLiteral("/forgot/password_by_order"), {QStringLiteral("OrderForgotPasswordPage"), bindRecovery()}},
        {QStringLiteral("/forgot/password_by_email"), {QStringLiteral("EmailForgotPasswordPage"), bindRecovery()}},
        {QStringLiteral("/forgot/new_password_by_email"), {QStringLiteral("NewEmailForgotPasswordPage"), bindRecovery()}},
        {QStringLiteral("/support"),
         {QStringLiteral("SupportPage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
              return pageController(r.put(SupportController::create(c, r.find<HomeController>()), uid));
          })}},
        {QStringLiteral("/support/qa"),
         {QStringLiteral("QuestionPage"), bindOne([](ServiceRegistry &r, int) { return QuestionsController::create(r); })}},
        {QStringLiteral("/protocols/service"),
         {QStringLiteral("ProtocolPage"), bindDocument(QStringLiteral("用戶協議"), QStringLiteral(":/assets/text/protocol-service.json"))}},
        {QStringLiteral("/protocols/private"),
         {QStringLiteral("ProtocolPage"), bindDocument(QStringLiteral("隱私協議"), QStringLiteral(":/assets/text/protocol-private.json"))}},
        // Opened by the "診斷" of a network notice; the notice keeps quiet while it is up.
        {QStringLiteral("/diagnose"),
         {QStringLiteral("DiagnosePage"),
          withContext([](ServiceRegistry &r, const ControllerContext &c, int uid, const QVariantMap &) {
              return pageController(r.put(DiagnoseController::create(c), uid));
          })}},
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
