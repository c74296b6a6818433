#include "controllers/sign_in.h"

#include "app/router.h"
#include "rpc/user_proxy.h"
#include "app/api.h"
#include "util/app_info.h"

namespace SignIn {

QCoro::Task<QString> ensureUdid(AppInfo &appInfo, const KivoRpcContext &rpc)
{
    if (appInfo.udid().isEmpty()) {
        auto request = UserProxy(rpc).udid(appInfo.fingerprint());
        const QString udid = co_await std::move(request);
        appInfo.updateUdid(udid);
    }
    co_return appInfo.udid();
}

void enterHome(Api &api, Router &router)
{
    api.cleanController();
    router.replaceAll(QStringLiteral("/home"));
}

} // namespace SignIn
