#include "controllers/smart_url_routes.h"

#include "app/service_registry.h"
#include "controllers/smart_url_controller.h"
#include "controllers/smart_url_edit_controller.h"

namespace {
// The list screen's rules below, else rules of this screen's own.
SmartUrlController *ensureRules(ServiceRegistry &registry, int routeUid)
{
    if (auto *rules = registry.find<SmartUrlController>())
        return rules;
    auto *rules = registry.put(SmartUrlController::create(registry), routeUid);
    if (rules)
        rules->load();
    return rules;
}
} // namespace

RouteDef SmartUrlRoutes::list()
{
    return {QStringLiteral("SmartUrlPage"), [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                return QVariantMap{{QStringLiteral("controller"), QVariant::fromValue(r.put(SmartUrlController::create(r), uid))}};
            }};
}

RouteDef SmartUrlRoutes::edit()
{
    return {QStringLiteral("EditSmartUrl"), [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &args) {
                auto *rules = ensureRules(r, uid);
                auto *edit = r.put(SmartUrlEditController::create(r, uid, args), uid);
                return QVariantMap{{QStringLiteral("controller"), QVariant::fromValue(edit)},
                                   {QStringLiteral("rules"), QVariant::fromValue(rules)}};
            }};
}

RouteDef SmartUrlRoutes::strategy()
{
    return {QStringLiteral("EditSmartUrlStrat"),
            [](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                return QVariantMap{{QStringLiteral("rules"), QVariant::fromValue(ensureRules(r, uid))}};
            }};
}
