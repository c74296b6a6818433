#include "controllers/smart_url_routes.h"

#include "app/service_registry.h"
#include "controllers/smart_url_controller.h"
#include "controllers/smart_url_edit_controller.h"

namespace {
void ensureRules(ServiceRegistry &registry, int routeUid)
{
    if (registry.find<SmartUrlController>())
        return;
    if (auto *rules = registry.put(SmartUrlController::create(registry), routeUid))
        rules->load();
}
} // namespace

RouteDef SmartUrlRoutes::list()
{
    return {QStringLiteral("SmartUrlPage"), [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                r.put(SmartUrlController::create(r), uid);
            }};
}

RouteDef SmartUrlRoutes::edit()
{
    return {QStringLiteral("EditSmartUrl"), [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &args) {
                ensureRules(r, uid);
                r.put(SmartUrlEditController::create(r, uid, args), uid);
            }};
}

RouteDef SmartUrlRoutes::strategy()
{
    return {QStringLiteral("EditSmartUrlStrat"),
            [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) { ensureRules(r, uid); }};
}
