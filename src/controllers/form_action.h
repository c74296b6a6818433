#pragma once
#include <QCoroTask>
#include <QVariantMap>
#include <functional>
#include <optional>

class Api;

// How a form runs its actions, with what the form must tell the user as the outcome. The
// outcome map holds "notice" (a text to show) or "network" (true: show the network notice), or
// nothing. A failed action gives the service-error notice or the network notice.
namespace FormAction {
using Action = std::function<QCoro::Task<std::optional<QString>>()>;
// The primary action, inside the session guard.
QCoro::Task<QVariantMap> run(Api &api, Action action);
// A send-code action, without the guard: its calls may run before any session exists.
QCoro::Task<QVariantMap> send(Action action);
} // namespace FormAction
