#include "app/api_wiring.h"

#include "app/image_urls.h"
#include "app/loader.h"
#include "app/service_registry.h"
#include "rpc/kivo_dio.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "app/api.h"

#include <QPointer>

namespace {
Api::LogoutHooks logoutHooks(ServiceRegistry &registry)
{
    return {
        [&registry] {
            const auto *vpn = registry.find<VpnService>();
            return vpn && !vpn->isStopped();
        },
        [&registry]() -> QCoro::Task<void> {
            if (QPointer<VpnService> vpn = registry.find<VpnService>())
                co_await vpn->disconnect();
        },
        [&registry]() -> QCoro::Task<void> {
            if (auto *nodes = registry.find<NodeService>())
                nodes->setCurrent(std::nullopt);
            co_return;
        },
    };
}
} // namespace

void wireApi(ServiceRegistry &registry, Router &router, Messenger &messenger)
{
    const auto found = registry.findAll<SettingService, SessionService>();
    if (!found)
        return;
    auto &[settings, session] = *found;
    QPointer<Api> api = registry.put(new Api(registry, router, messenger, settings, session, logoutHooks(registry)));
    Loader::setSessionLogout([api] {
        if (api)
            api->sessionLogout();
    });
    ImageUrls::setWrapper([](QString url) -> QCoro::Task<QString> {
        auto *dio = KivoDio::instance();
        if (!dio)
            co_return url;
        // Named task: g++ 12 may destroy temporaries of a co_await expression twice.
        auto wrapping = dio->dududur().wrap(url);
        const std::optional<QString> wrapped = co_await std::move(wrapping);
        co_return wrapped.value_or(url);
    });
}
