#include "controllers/nodes_controller.h"

#include "app/app_alert_dialog.h"
#include "app/pending_value.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/connect_controller.h"
#include "controllers/controller_rpc.h"
#include "rpc/node_proxy.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "app/api.h"
#include "util/app_info.h"
#include "app/node_permission.h"

#include <QPointer>

NodesController::NodesController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

NodesController *NodesController::create(ServiceRegistry &registry)
{
    const auto found =
        registry.findAll<Api, AppAlertDialog, AppInfo, SessionService, UserService, NodeService>();
    if (!found)
        return nullptr;
    auto &[api, alerts, appInfo, session, users, nodes] = *found;
    return new NodesController({
        .rpc = controllerRpc(appInfo, session),
        .nodes = nodes,
        .users = users,
        .alerts = alerts,
        .router = api.router(),
        .useNode =
            [&registry](const Node &node) {
                if (auto *connect = registry.find<ConnectController>())
                    connect->updateNode(node);
            },
    });
}

void NodesController::onInit()
{
    const Node current = m_deps.nodes.current();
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

double NodesController::initialScroll(double visibleHeight, int k, int n)
{
    const double h = visibleHeight / kTileHeight / 2;
    if (k <= h || n <= 2 * h)
        return 0;
    double offset = (k - h) * kTileHeight - 56;
    const double beyondEnd = h - (n - k);
    if (beyondEnd > 0)
        offset -= beyondEnd * kTileHeight;
    return qMax(0.0, offset);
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
        auto listing = NodeProxy(m_deps.rpc).list(forceRefresh);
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
        m_deps.nodes.setNodesMap(std::move(index));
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
    if (!checkNodePermission(node, {m_deps.users, m_deps.alerts, m_deps.router}))
        return false;
    if (m_deps.useNode)
        m_deps.useNode(node);
    m_deps.router.pop();
    return true;
}
