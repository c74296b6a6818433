#pragma once
#include "models/node.h"
#include "rpc/node_proxy.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

class Api;
class Messenger;
struct KivoRpcContext;

// A node's link and ping permission, as the screens that connect a node ask for them.
namespace NodeAccessRequest {
inline const QString kForbiddenText = QStringLiteral("無法連線，請檢查套餐權益");
inline const QString kUnavailableText = QStringLiteral("線路不可用，請切換至其他線路");

// Calls acquire inside the session guard. A refusal (-403, -404), another back-end error or a
// network failure shows its notice, while owner lives, and gives none; so does an expired
// session, which the guard turns into a logout.
QCoro::Task<std::optional<NodeAccess>> acquire(Api &api, const KivoRpcContext &rpc, Messenger &messenger, Node node,
                                               QPointer<QObject> owner);
} // namespace NodeAccessRequest
