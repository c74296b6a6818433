#include "controllers/controller_context.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "app/api.h"
#include "util/app_info.h"

std::optional<ControllerContext> ControllerContext::from(const ServiceRegistry &registry)
{
    const auto found = registry.findAll<Api, NoticeMessenger, AppAlertDialog, LoadingDialog, SettingService,
                                        SessionService, AppInfo, UserService, NodeService, VpnService>();
    if (!found)
        return std::nullopt;
    auto &[api, messenger, alerts, loading, settings, session, appInfo, users, nodes, vpn] = *found;
    return ControllerContext{
        .rpc = controllerRpc(appInfo, session),
        .api = api,
        .router = api.router(),
        .messenger = messenger,
        .alerts = alerts,
        .loading = loading,
        .settings = settings,
        .session = session,
        .appInfo = appInfo,
        .users = users,
        .nodes = nodes,
        .vpn = vpn,
    };
}
