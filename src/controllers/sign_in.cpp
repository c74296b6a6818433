#include "controllers/sign_in.h"

#include "app/api.h"
#include "app/router.h"
#include "controllers/controller_context.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/detached.h"
#include "util/logger.h"
#include "util/network_error.h"

#include <QCoroSignal>
#include <chrono>

namespace SignIn {
namespace {
constexpr std::chrono::seconds kStopWait{10};
} // namespace

QCoro::Task<QString> ensureUdid(AppInfo &appInfo, const KivoRpcContext &rpc)
{
    if (appInfo.udid().isEmpty()) {
        auto request = UserProxy(rpc).udid(appInfo.fingerprint());
        const QString udid = co_await std::move(request);
        appInfo.updateUdid(udid);
    }
    co_return appInfo.udid();
}

void requireUsable(const SessionGrant &grant)
{
    if (grant.token.isEmpty() || grant.id <= 0)
        throw JrpcError(0, QStringLiteral("the session granted has no token or account"));
}

QCoro::Task<void> switchAccount(ControllerContext deps, SessionGrant grant, InfoLoad load)
{
    requireUsable(grant);
    if (!deps.vpn.isStopped()) {
        auto stop = deps.vpn.disconnect();
        co_await std::move(stop);
        // The mode reports its stop through the service's state a moment later.
        while (!deps.vpn.isStopped()) {
            auto changed = qCoro(&deps.vpn, &VpnService::stateChanged, kStopWait);
            if (!co_await std::move(changed))
                break;
        }
    }
    deps.users.reset();
    deps.nodes.setCurrent(std::nullopt);
    deps.session.setToken(grant.token, grant.id);
    const auto loadLater = [&deps] { detached(deps.users.updateInfo(), "user information after sign-in"); };
    if (load == InfoLoad::Background) {
        loadLater();
        co_return;
    }
    // From here the new session is stored: a failure must not leave the old account's screens
    // running on it, so the switch completes and the information comes later.
    try {
        auto request = UserProxy(deps.rpc).info();
        const QVariantMap info = co_await std::move(request);
        deps.users.update(info);
    } catch (const JrpcError &e) {
        if (e.code() == JrpcError::kSessionExpired)
            throw;
        qCWarning(lcApp) << "user information after sign-in failed:" << e.what();
        loadLater();
    } catch (const NetworkError &e) {
        qCWarning(lcApp) << "user information after sign-in failed:" << e.what();
        loadLater();
    }
}

void enterHome(Api &api, Router &router)
{
    api.cleanController();
    router.replaceAll(QStringLiteral("/home"));
}

} // namespace SignIn
