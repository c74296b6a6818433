#include "controllers/ticket_routes.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/create_ticket_controller.h"
#include "controllers/response_ticket_controller.h"
#include "controllers/ticket_controller.h"
#include "controllers/tickets_controller.h"
#include "services/session_service.h"
#include "util/app_info.h"

#include <QPointer>

namespace {
const KivoRpcContext *applicationRpc(ServiceRegistry &registry)
{
    const auto found = registry.findAll<AppInfo, SessionService>();
    if (!found)
        return nullptr;
    auto &[appInfo, session] = *found;
    return &controllerRpc(appInfo, session);
}

TicketRoutes::RpcSource orDefault(TicketRoutes::RpcSource rpc)
{
    return rpc ? std::move(rpc) : TicketRoutes::RpcSource(applicationRpc);
}

// The route parameter id, "0" when it is missing.
QString idOf(const QVariantMap &params)
{
    const QString id = params.value(QStringLiteral("id")).toString();
    return id.isEmpty() ? QStringLiteral("0") : id;
}

// The action a detail screen runs after a change: the list's forced load, while the list lives.
std::function<void()> reloadOf(const QVariant &runOnClose)
{
    const QPointer<TicketsController> list = qobject_cast<TicketsController *>(runOnClose.value<QObject *>());
    if (!list)
        return nullptr;
    return [list] {
        if (list)
            list->load(true);
    };
}
} // namespace

RouteDef TicketRoutes::list(RpcSource rpc)
{
    return {QStringLiteral("TicketPage"),
            [rpc = orDefault(std::move(rpc))](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                if (const KivoRpcContext *context = rpc(r))
                    r.put(new TicketsController(*context), uid);
            }};
}

RouteDef TicketRoutes::create(RpcSource rpc)
{
    return {QStringLiteral("CreateTicketPage"),
            [rpc = orDefault(std::move(rpc))](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                const KivoRpcContext *context = rpc(r);
                const auto found = r.findAll<Api, NoticeMessenger>();
                if (!context || !found)
                    return;
                auto &[api, messenger] = *found;
                const auto reloadList = [&r] {
                    if (auto *list = r.find<TicketsController>())
                        list->load(true);
                };
                r.put(new CreateTicketController({api, messenger, api.router(), uid}, *context, reloadList), uid);
            }};
}

RouteDef TicketRoutes::detail(RpcSource rpc)
{
    return {QStringLiteral("TicketDetailPage"),
            [rpc = orDefault(std::move(rpc))](ServiceRegistry &r, int uid, const QVariantMap &params,
                                              const QVariantMap &args) {
                const KivoRpcContext *context = rpc(r);
                const auto found = r.findAll<Api, AppAlertDialog>();
                if (!context || !found)
                    return;
                auto &[api, alerts] = *found;
                r.put(new TicketController({*context, api, alerts, idOf(params),
                                            reloadOf(args.value(QStringLiteral("runOnClose")))}),
                      uid);
            }};
}

RouteDef TicketRoutes::response(RpcSource rpc)
{
    return {QStringLiteral("ResponseTicketPage"),
            [rpc = orDefault(std::move(rpc))](ServiceRegistry &r, int uid, const QVariantMap &params, const QVariantMap &) {
                const KivoRpcContext *context = rpc(r);
                const auto found = r.findAll<Api, NoticeMessenger>();
                if (!context || !found)
                    return;
                auto &[api, messenger] = *found;
                r.put(new ResponseTicketController({api, messenger, api.router(), uid}, *context, idOf(params),
                                                   [&r] { return r.find<TicketController>(); }),
                      uid);
            }};
}
