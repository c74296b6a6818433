#include "controllers/controller_rpc.h"

#include "app/service_rpc.h"
#include "util/app_info.h"

const KivoRpcContext &controllerRpc(AppInfo &appInfo, const SessionService &session)
{
    static const QString kName = QStringLiteral("controllerRpc");
    auto *rpc = static_cast<ServiceRpc *>(appInfo.findChild<QObject *>(kName, Qt::FindDirectChildrenOnly));
    if (!rpc) {
        rpc = new ServiceRpc(appInfo, session);
        rpc->setObjectName(kName);
    }
    return rpc->context();
}
