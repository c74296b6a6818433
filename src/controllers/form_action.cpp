#include "controllers/form_action.h"

#include "util/network_error.h"
#include "rpc/jrpc_error.h"
#include "app/api.h"
#include "util/logger.h"
#include "util/messenger.h"

namespace FormAction {

QCoro::Task<QVariantMap> run(Api &api, Action action)
{
    try {
        auto guarded = api.sessionGuard(std::move(action));
        const std::optional<QString> message = co_await std::move(guarded);
        if (message && !message->isEmpty())
            co_return QVariantMap{{QStringLiteral("notice"), *message}};
    } catch (const JrpcError &) {
        co_return QVariantMap{{QStringLiteral("notice"), Messenger::kServiceErrorText}};
    } catch (const NetworkError &) {
        co_return QVariantMap{{QStringLiteral("network"), true}};
    } catch (const std::exception &e) {
        // The form must leave its busy state whatever happened.
        qCWarning(lcApp) << "form action failed:" << e.what();
    }
    co_return QVariantMap{};
}

} // namespace FormAction
