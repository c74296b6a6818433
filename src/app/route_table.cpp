#include "app/route_table.h"

#include "app/service_registry.h"
#include "controllers/connect_controller.h"
#include "controllers/controller_context.h"
#include "controllers/home_controller.h"
#include "controllers/login_controller.h"
#include "controllers/main_controller.h"
#include "controllers/nodes_controller.h"
#include "controllers/website_navigator.h"
#include "controllers/welcome_controller.h"
#include "rpc/kivo_dio.h"

#include <QCoreApplication>

namespace {
using ContextBind = std::function<QVariantMap(ServiceRegistry &, const ControllerContext &, int routeUid)>;

// A binding over the controller context. A registry without the application's services (some
// tests) binds nothing.
RouteDef::Bind withContext(ContextBind bind)
{
    return [bind = std::move(bind)](ServiceRegistry &registry, int routeUid, const QVariantMap &, const QVariantMap &) {
        const std::optional<ControllerContext> context = ControllerContext::from(registry);
        return context ? bind(registry, *context, routeUid) : QVariantMap();
    };
}

QVariantMap pageController(QObject *controller)
{
    return {{QStringLiteral("controller"), QVariant::fromValue(controller)}};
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
        if (QObject *tray = registry.find(QByteArrayLiteral("SystemTrayService")))
            QMetaObject::invokeMethod(tray, "changeConnectColor", Q_ARG(bool, connected));
    };
}

// The home screen's controllers are permanent (dropped at sign-in and logout); its website
// navigation, and the node list that the website sheet makes, belong to this home screen.
QVariantMap bindHome(ServiceRegistry &registry, const ControllerContext &context, int routeUid)
{
    auto *main = registry.ensure<MainController>(
        [&] { return new MainController(context.vpn, context.alerts, [] { QCoreApplication::exit(0); }); });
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
    WebsiteNavigator::Hooks hooks;
    hooks.ensureNodeList = [&registry, context, routeUid] {
        registry.ensure<NodesController>(
            [&] { return new NodesController(context, nodesThroughConnect(registry)); }, routeUid);
    };
    auto *navigator = registry.put(new WebsiteNavigator(context, connect, std::move(hooks)), routeUid);
    return {{QStringLiteral("controller"), QVariant::fromValue(home)},
            {QStringLiteral("connect"), QVariant::fromValue(connect)},
            {QStringLiteral("main"), QVariant::fromValue(main)},
            {QStringLiteral("navigator"), QVariant::fromValue(navigator)}};
}

const QHash<QString, RouteDef> &routes()
{
    static const QHash<QString, RouteDef> table{
        {QStringLiteral("/startup"), {QStringLiteral("StartupPage"), {}, false}},
        {QStringLiteral("/welcome"),
         {QStringLiteral("WelcomePage"), withContext([](ServiceRegistry &r, const ControllerContext &c, int uid) {
              return pageController(r.put(new WelcomeController(c), uid));
          })}},
        {QStringLiteral("/login"),
         {QStringLiteral("LoginPage"), withContext([](ServiceRegistry &r, const ControllerContext &c, int uid) {
              return pageController(r.put(new LoginController(c), uid));
          })}},
        {QStringLiteral("/home"), {QStringLiteral("HomePage"), withContext(bindHome)}},
        {QStringLiteral("/nodes"),
         {QStringLiteral("NodesPage"), withContext([](ServiceRegistry &r, const ControllerContext &c, int uid) {
              return pageController(r.put(new NodesController(c, nodesThroughConnect(r)), uid));
          })}},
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
