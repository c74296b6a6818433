#include "app/app_services.h"

#include "app/service_registry.h"
#include "services/setting_keys.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/logger.h"

#include <QMetaObject>

void initServices(ServiceRegistry &registry, const QString &settingsDir)
{
    qCInfo(lcApp) << "starting services ...";
    auto *settings = registry.put(SettingService::init(settingsDir));
    registry.put(new VpnService(*settings, {}, nullptr));
    // Not awaited: runs right after the current step.
    QMetaObject::invokeMethod(&registry, [&registry] { cleanCachedSP(registry); }, Qt::QueuedConnection);
    qCInfo(lcApp) << "all services started.";
}

void cleanCachedSP(ServiceRegistry &registry)
{
    auto *settings = registry.find<SettingService>();
    if (!settings)
        return;
    settings->remove(SettingKeys::legacyCachedApi);
    settings->remove(SettingKeys::legacyCachedApiIp);
    settings->remove(SettingKeys::legacyNodeIconUri);
}
