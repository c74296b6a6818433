#pragma once
#include <QCoroTask>
#include <QVariantMap>
#include <functional>
#include <optional>

class Api;

// How a form runs its primary action: inside the session guard, with what the form must tell
// the user as the outcome. The outcome map holds "notice" (a text to show) or "network" (true:
// show the network notice), or nothing.
namespace FormAction {
using Action = std::function<QCoro::Task<std::optional<QString>>()>;
QCoro::Task<QVariantMap> run(Api &api, Action action);
} // namespace FormAction
