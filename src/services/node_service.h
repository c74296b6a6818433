#pragma once
#include "util/lifecycle.h"
#include "models/node.h"
#include "services/node_link_source.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <optional>

class SettingService;
class UserService;
struct KivoRpcContext;

// The node the user will connect through, remembered across runs, and the index of the nodes
// last listed. A node chosen on a trial plan, or one handed out for trials, lives in memory
// only.
class NodeService : public QObject, public Lifecycle, public NodeLinkSource
{
    Q_OBJECT
    Q_PROPERTY(QVariant current READ currentValue NOTIFY currentChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
public:
    static constexpr qint64 kTrialPlanType = 4;

    // The service with the stored node loaded.
    static NodeService *init(SettingService &settings, const UserService &users, const KivoRpcContext &rpc);

    // The placeholder that stands for the recommended node.
    static const Node &defaultNode() { return Node::smartRoute(); }

    // The chosen node, or the placeholder.
    Node current() const { return m_currentNode.value_or(defaultNode()); }
    bool hasCurrent() const { return m_currentNode.has_value(); }
    void setCurrent(const std::optional<Node> &node);

    // Filled by the nodes screen from the first group of the node list.
    const QHash<qint64, Node> &nodesMap() const { return m_nodesMap; }
    void setNodesMap(QHash<qint64, Node> nodes) { m_nodesMap = std::move(nodes); }

    // A fresh link for the current node: {"uri", "allowPing"}.
    QCoro::Task<QJsonObject> acquireCurrent() override;

signals:
    void currentChanged();

private:
    NodeService(SettingService &settings, const UserService &users, const KivoRpcContext &rpc);
    void _load();
    void _save(const std::optional<Node> &node);
    // The user's plan, or the last one stored when the plans have not arrived yet, is a trial.
    bool onTrialPlan() const;
    QVariant currentValue() const { return QVariant::fromValue(current()); }

    SettingService &m_settings;
    const UserService &m_users;
    const KivoRpcContext &m_rpc;
    std::optional<Node> m_currentNode;
    QHash<qint64, Node> m_nodesMap;
};
