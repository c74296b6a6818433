#include "services/node_service.h"

#include "rpc/node_proxy.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/user_service.h"

NodeService::NodeService(SettingService &settings, const UserService &users, const KivoRpcContext &rpc)
    : m_settings(settings), m_users(users), m_rpc(rpc)
{
    // A node is often chosen before the plans have arrived (the recommended one, right after
    // sign-in); once they show a trial, the choice must not stay on disk either.
    connect(&m_users, &UserService::plansChanged, this, [this] {
        if (onTrialPlan())
            _save(std::nullopt);
    });
}

bool NodeService::onTrialPlan() const
{
    const std::optional<UserPlan> plan = m_users.currentPlanWithCache();
    return plan && plan->type == kTrialPlanType;
}

NodeService *NodeService::init(SettingService &settings, const UserService &users, const KivoRpcContext &rpc)
{
    auto *service = new NodeService(settings, users, rpc);
    service->_load();
    return service;
}

void NodeService::_load()
{
    using namespace SettingKeys;
    Node node{
        .id = m_settings.getInt(nodeId).value_or(0),
        .type = m_settings.getInt(nodeType).value_or(0),
        .name = m_settings.getString(nodeName).value_or(QString()),
        .group = m_settings.getString(nodeGroup).value_or(QString()),
        .region = m_settings.getString(nodeRegion).value_or(QString()),
        .nodeId = m_settings.getInt(nodeNodeId).value_or(0),
        .address = m_settings.getString(nodeAddress).value_or(QString()),
        .port = m_settings.getInt(nodePort).value_or(0),
        .iconUri = m_settings.getCryptString(nodeIconUri),
    };
    if (node.id <= 0 || node.name.isEmpty() || node.region.isEmpty())
        m_currentNode.reset();
    else
        m_currentNode = std::move(node);
}

void NodeService::setCurrent(const std::optional<Node> &node)
{
    m_currentNode = node;
    emit currentChanged();
    const bool trial = (node && node->planType == kTrialPlanType) || onTrialPlan();
    _save(trial ? std::nullopt : node);
}

void NodeService::_save(const std::optional<Node> &node)
{
    using namespace SettingKeys;
    const auto number = [&](Key key, qint64 Node::*field) {
        m_settings.setInt(key, node ? std::optional<qint64>(*node.*field) : std::nullopt);
    };
    const auto text = [&](Key key, QString Node::*field) {
        m_settings.setString(key, node ? std::optional<QString>(*node.*field) : std::nullopt);
    };
    number(nodeId, &Node::id);
    number(nodeType, &Node::type);
    text(nodeName, &Node::name);
    text(nodeGroup, &Node::group);
    text(nodeRegion, &Node::region);
    number(nodeNodeId, &Node::nodeId);
    text(nodeAddress, &Node::address);
    number(nodePort, &Node::port);
    m_settings.setCryptString(nodeIconUri, node ? node->iconUri : std::nullopt);
}

QCoro::Task<QJsonObject> NodeService::acquireCurrent()
{
    const NodeAccess access = co_await NodeProxy(m_rpc).acquire(current());
    co_return QJsonObject{{QStringLiteral("uri"), access.uri}, {QStringLiteral("allowPing"), access.allowPing}};
}
