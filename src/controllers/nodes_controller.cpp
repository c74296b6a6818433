#include "controllers/nodes_controller.h"

#include "app/app_alert_dialog.h"
#include "app/node_permission.h"
#include "app/pending_value.h"
#include "app/router.h"
#include "rpc/node_proxy.h"
#include "services/node_service.h"
#include "services/user_service.h"

#include <QPointer>

NodesController::NodesController(const ControllerContext &context, Hooks hooks, QObject *parent)
    : QObject(parent), m_context(context), m_hooks(std::move(hooks))
{
}

void NodesController::onInit()
{
    const Node current = m_context.nodes.current();
    m_groupName = current.group;
    m_nodeId = current.id;
    setFuture(PendingValue::track(_updateNodes(false), this));
}

QVariantList NodesController::groupsList() const
{
    QVariantList list;
    for (const NodeGroup &group : m_groups)
        list << QVariant::fromValue(group);
    return list;
}

QStringList NodesController::groupNames() const
{
    QStringList names;
    for (const NodeGroup &group : m_groups)
        names << group.name;
    return names;
}

void NodesController::setGroupName(const QString &name)
{
    if (name == m_groupName)
        return;
    m_groupName = name;
    emit groupNameChanged();
}

int NodesController::initialTab() const
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].name == m_groupName)
            return int(i);
    }
    return 0;
}

QVariantList NodesController::nodesOf(int group) const
{
    QVariantList list;
    if (group < 0 || group >= m_groups.size())
        return list;
    for (const Node &node : m_groups[group].items)
        list << QVariant::fromValue(node);
    return list;
}

int NodesController::positionInGroup(int group) const
{
    if (group < 0 || group >= m_groups.size() || m_nodeId == 0)
        return 0;
    const QList<Node> &items = m_groups[group].items;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].id == m_nodeId)
            return int(i + 1);
    }
    return 0;
}

void NodesController::setFuture(PendingValue *future)
{
    auto *previous = m_future;
    m_future = future;
    emit futureChanged();
    if (previous)
        previous->deleteLater();
}

void NodesController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

QCoro::Task<QList<NodeGroup>> NodesController::_updateNodes(bool forceRefresh)
{
    QPointer<NodesController> self(this);
    setLoading(true);
    QList<NodeGroup> groups;
    try {
        auto listing = m_hooks.list ? m_hooks.list(forceRefresh) : NodeProxy(m_context.rpc).list(forceRefresh);
        groups = co_await std::move(listing);
    } catch (...) {
        if (self)
            setLoading(false);
        throw;
    }
    if (!self)
        co_return groups;
    if (!groups.isEmpty()) {
        QHash<qint64, Node> index;
        for (const Node &node : groups.first().items)
            index.insert(node.id, node);
        m_context.nodes.setNodesMap(std::move(index));
    }
    m_groups = groups;
    emit groupsChanged();
    setLoading(false);
    co_return groups;
}

void NodesController::updateNodes()
{
    m_groups.clear();
    emit groupsChanged();
    setFuture(PendingValue::track(_updateNodes(true), this));
}

bool NodesController::onNodeTap(const QVariant &value)
{
    const Node node = value.value<Node>();
    if (!checkNodePermission(node, {m_context.users, m_context.alerts, m_context.router}))
        return false;
    if (m_hooks.useNode)
        m_hooks.useNode(node);
    m_context.router.pop();
    return true;
}
