#include "controllers/account_bindings.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/home_controller.h"
#include "controllers/login_controller.h"
#include "controllers/main_controller.h"
#include "controllers/settings_controller.h"
#include "controllers/welcome_controller.h"
#include "rpc/kivo_dio.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "app/api.h"
#include "util/app_info.h"

#include <QCoreApplication>

void bindWelcomeController(ServiceRegistry &registry, int routeUid)
{
    const auto found = registry.findAll<AppInfo, SessionService, UserService, Api, LoadingDialog, NoticeMessenger>();
    if (!found)
        return;
    auto &[appInfo, session, users, api, loading, messenger] = *found;
    registry.put(new WelcomeController({controllerRpc(appInfo, session), appInfo, session, users, api, api.router(),
                                        loading, messenger}),
                 routeUid);
}

void bindLoginController(ServiceRegistry &registry, int routeUid)
{
    const auto found = registry.findAll<AppInfo, SessionService, UserService, NodeService, VpnService, Api>();
    if (!found)
        return;
    auto &[appInfo, session, users, nodes, vpn, api] = *found;
    registry.put(new LoginController({controllerRpc(appInfo, session), appInfo, session, users, nodes, vpn, api,
                                      api.router()}),
                 routeUid);
}

void bindHomeControllers(ServiceRegistry &registry)
{
    const auto found = registry.findAll<SettingService, AppInfo, SessionService, UserService, NodeService,
                                        VpnService, Api, AppAlertDialog>();
    if (!found)
        return;
    auto &[settings, appInfo, session, users, nodes, vpn, api, alerts] = *found;
    registry.ensure<MainController>([&] { return new MainController(vpn, alerts, [] { QCoreApplication::exit(0); }); });
    registry.ensure<HomeController>([&] {
        return new HomeController({controllerRpc(appInfo, session), settings, users, nodes, vpn, api, alerts,
                                   api.router(), KivoDio::instance(), VersionCheck::make()});
    });
    registry.ensure<SettingsController>([&registry] { return SettingsController::create(registry); });
}
