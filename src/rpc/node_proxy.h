#pragma once
#include "models/node.h"
#include "rpc/kivo_module.h"

#include <QList>

// What the connection needs for one node: its profile URI and whether it may be pinged
// (yes unless the back end says otherwise).
struct NodeAccess
{
    QString uri;
    bool allowPing = true;
};

// Module "nodes" (version v2).
class NodeProxy : public KivoModule
{
public:
    explicit NodeProxy(const KivoRpcContext &context);

    QCoro::Task<QList<NodeGroup>> list(std::optional<bool> forceRefresh = std::nullopt) const;
    // None when the back end has no node to recommend.
    QCoro::Task<std::optional<Node>> recommended() const;
    QCoro::Task<NodeAccess> acquire(const Node &node) const;

    static std::optional<Node> recommendedFrom(const QJsonValue &result);
};
