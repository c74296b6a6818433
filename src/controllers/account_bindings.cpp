#include "controllers/account_bindings.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/home_controller.h"
#include "controllers/login_controller.h"
#include "controllers/main_controller.h"
#include "controllers/welcome_controller.h"
#include "rpc/kivo_dio.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/api.h"
#include "util/app_info.h"

#include <QCoreApplication>

void bindWelcomeController(ServiceRegistry &registry, int routeUid)
{
    auto *appInfo = registry.find<AppInfo>();
    auto *session = registry.find<SessionService>();
    auto *users = registry.find<UserService>();
    auto *api = registry.find<Api>();
    auto *loading = registry.find<LoadingDialog>();
    auto *messenger = registry.find<NoticeMessenger>();
    if (!appInfo || !session || !users || !api || !loading || !messenger)
        return;
    registry.put(new WelcomeController({controllerRpc(*appInfo, *session), *appInfo, *session, *users, *api,
                                        api->router(), *loading, *messenger}),
                 routeUid);
}

void bindLoginController(ServiceRegistry &registry, int routeUid)
{
    auto *appInfo = registry.find<AppInfo>();
    auto *session = registry.find<SessionService>();
    auto *users = registry.find<UserService>();
    auto *nodes = registry.find<NodeService>();
    auto *vpn = registry.find<VpnService>();
    auto *api = registry.find<Api>();
    if (!appInfo || !session || !users || !nodes || !vpn || !api)
        return;
    registry.put(new LoginController({controllerRpc(*appInfo, *session), *appInfo, *session, *users, *nodes, *vpn,
                                      *api, api->router()}),
                 routeUid);
}

void bindHomeControllers(ServiceRegistry &registry)
{
    auto *settings = registry.find<SettingService>();
    auto *appInfo = registry.find<AppInfo>();
    auto *session = registry.find<SessionService>();
    auto *users = registry.find<UserService>();
    auto *nodes = registry.find<NodeService>();
    auto *vpn = registry.find<VpnService>();
    auto *api = registry.find<Api>();
    auto *alerts = registry.find<AppAlertDialog>();
    if (!settings || !appInfo || !session || !users || !nodes || !vpn || !api || !alerts)
        return;
    registry.ensure<MainController>([&] { return new MainController(*vpn, *alerts, [] { QCoreApplication::exit(0); }); });
    registry.ensure<HomeController>([&] {
        return new HomeController({controllerRpc(*appInfo, *session), *settings, *users, *nodes, *vpn, *api, *alerts,
                                   api->router(), KivoDio::instance(), VersionCheck::make()});
    });
}
