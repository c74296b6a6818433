#include "controllers/node_access.h"

#include "app/api.h"
#include "util/messenger.h"

namespace NodeAccessRequest {

QCoro::Task<std::optional<NodeAccess>> acquire(Api &api, const KivoRpcContext &rpc, Messenger &messenger, Node node,
                                               QPointer<QObject> owner)
{
    try {
        auto acquiring = api.sessionGuard([&rpc, node] { return NodeProxy(rpc).acquire(node); });
        co_return co_await std::move(acquiring);
    } catch (const JrpcError &e) {
        if (owner) {
            if (e.code() == -403)
                messenger.show(kForbiddenText);
            else if (e.code() == -404)
                messenger.show(kUnavailableText);
            else
                messenger.showServiceError();
        }
    } catch (const NetworkError &) {
        if (owner)
            messenger.showWithUrl();
    }
    co_return std::nullopt;
}

} // namespace NodeAccessRequest
