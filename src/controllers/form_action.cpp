#include "controllers/form_action.h"

#include "util/network_error.h"
#include "rpc/jrpc_error.h"
#include "app/api.h"
#include "util/logger.h"
#include "util/messenger.h"

namespace FormAction {
namespace {
QCoro::Task<QVariantMap> outcomeOf(QCoro::Task<std::optional<QString>> task)
{
    try {
        const std::optional<QString> message = co_await std::move(task);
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
} // namespace

QCoro::Task<QVariantMap> run(Api &api, Action action)
{
    return outcomeOf(api.sessionGuard(std::move(action)));
}

QCoro::Task<QVariantMap> send(Action action)
{
    // The action lives in this frame until its task is done.
    auto outcome = outcomeOf(action());
    co_return co_await std::move(outcome);
}

} // namespace FormAction
