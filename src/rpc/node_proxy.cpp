#include "rpc/node_proxy.h"

#include "models/json_fields.h"

using namespace JsonFields;

namespace {
QList<NodeGroup> groupsFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"nodes"), &NodeGroup::fromJson);
}

NodeAccess accessFrom(const QJsonValue &result)
{
    const QJsonObject o = toObject(result, u"acquire");
    return NodeAccess{.uri = requireString(o, u"uri"), .allowPing = optionalBool(o, u"allowPing").value_or(true)};
}
} // namespace

NodeProxy::NodeProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("nodes"), QStringLiteral("v2")) {}

std::optional<Node> NodeProxy::recommendedFrom(const QJsonValue &result)
{
    if (result.isUndefined() || result.isNull() || (result.isObject() && result.toObject().isEmpty()))
        return std::nullopt;
    return Node::fromJson(result);
}

QCoro::Task<QList<NodeGroup>> NodeProxy::list(std::optional<bool> forceRefresh) const
{
    return convertResult(call(QStringLiteral("list"), {.forceRefresh = forceRefresh}), &groupsFrom);
}

QCoro::Task<std::optional<Node>> NodeProxy::recommended() const
{
    return convertResult(call(QStringLiteral("recommended"), {.noCache = true}), &recommendedFrom);
}

QCoro::Task<NodeAccess> NodeProxy::acquire(const Node &node) const
{
    return convertResult(
        call(QStringLiteral("acquire"),
             {.params = JrpcParams{{QStringLiteral("node_id"), node.id}, {QStringLiteral("inode_id"), node.nodeId}},
              .noCache = true}),
        &accessFrom);
}
