#pragma once
#include "util/lifecycle.h"
#include "models/node.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <functional>

class AppAlertDialog;
class NodeService;
class PendingValue;
class Router;
class ServiceRegistry;
class UserService;
struct KivoRpcContext;

// Behind the nodes screen: the node list in groups, the chosen tab, the node in use, and the
// pick that makes a node current (reconnecting when the VPN is up).
class NodesController : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
    Q_PROPERTY(QVariantList groups READ groupsList NOTIFY groupsChanged)
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY groupsChanged)
    Q_PROPERTY(QString groupName READ groupName WRITE setGroupName NOTIFY groupNameChanged)
    Q_PROPERTY(int initialTab READ initialTab NOTIFY groupsChanged)
    Q_PROPERTY(qint64 nodeId READ nodeId CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    static constexpr int kTileHeight = 97;

    struct Deps
    {
        const KivoRpcContext &rpc;
        NodeService &nodes;
        UserService &users;
        AppAlertDialog &alerts;
        Router &router;
        // Makes the node current (the connect screen's updateNode); not awaited.
        std::function<void(const Node &)> useNode;
    };

    explicit NodesController(Deps deps, QObject *parent = nullptr);
    static NodesController *create(ServiceRegistry &registry);

    void onInit() override;

    PendingValue *future() const { return m_future; }
    const QList<NodeGroup> &groups() const { return m_groups; }
    QVariantList groupsList() const;
    QStringList groupNames() const;
    QString groupName() const { return m_groupName; }
    void setGroupName(const QString &name);
    // The tab named groupName, else the first.
    int initialTab() const;
    qint64 nodeId() const { return m_nodeId; }
    bool loading() const { return m_loading; }

    // The nodes of one tab.
    Q_INVOKABLE QVariantList nodesOf(int group) const;
    // The refresh action: empties the list and fetches without the response cache.
    Q_INVOKABLE void updateNodes();
    // A tile was tapped: a node the plan allows becomes current and the screen closes.
    Q_INVOKABLE bool onNodeTap(const QVariant &node);
    // Where the opening tab's list starts so that the node in use (position k of n, from 1)
    // is in view, for a visible height in pixels.
    Q_INVOKABLE static double initialScroll(double visibleHeight, int k, int n);
    // The position (from 1) of the node in use in a group; 0 when it is not there.
    Q_INVOKABLE int positionInGroup(int group) const;

    QCoro::Task<QList<NodeGroup>> _updateNodes(bool forceRefresh);

signals:
    void futureChanged();
    void groupsChanged();
    void groupNameChanged();
    void loadingChanged();

private:
    void setFuture(PendingValue *future);
    void setLoading(bool loading);

    Deps m_deps;
    QString m_groupName;
    qint64 m_nodeId = 0;
    PendingValue *m_future = nullptr;
    QList<NodeGroup> m_groups;
    bool m_loading = false;
};
