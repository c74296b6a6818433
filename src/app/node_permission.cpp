#include "app/node_permission.h"

#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "services/user_service.h"
#include "util/detached.h"

#include <QPointer>

namespace {
void showRefusal(NodeRefusal refusal, AppAlertDialog &alerts, Router &router)
{
    detached([](NodeRefusal refusal, AppAlertDialog &alerts, QPointer<Router> router) -> QCoro::Task<> {
        AlertOptions options;
        options.title = refusal.title;
        options.content = refusal.content;
        options.okLabel = refusal.okLabel;
        const std::optional<bool> confirmed = co_await alerts.show(std::move(options));
        if (confirmed.value_or(false) && router)
            router->push(refusal.route(), {{QStringLiteral("level"), QString()}});
    }(std::move(refusal), alerts, &router), "node refusal");
}
} // namespace

bool checkNodePermission(const std::optional<Node> &node, const NodePermissionContext &context)
{
    std::optional<NodeRefusal> refusal = nodeRefusal(context.users.currentPlanWithCache(), node);
    if (!refusal)
        return true;
    showRefusal(std::move(*refusal), context.alerts, context.router);
    return false;
}
