#pragma once
#include "models/node.h"
#include "models/user_plan.h"
#include "models/website.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

class AppAlertDialog;
class ConnectController;
class LoadingDialog;
class NodeService;
class Router;
class ServiceRegistry;
class SettingService;
class UserService;
class VpnService;

// The website sheet's taps: makes sure the VPN runs on a node through which the site works,
// offering to connect or to switch node first, and tells whether to open the site.
class WebsiteNavigator : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWintunDelay{2500};
    static constexpr std::chrono::milliseconds kProxyDelay{500};

    struct Deps
    {
        ConnectController &connect;
        NodeService &nodes;
        UserService &users;
        VpnService &vpn;
        SettingService &settings;
        AppAlertDialog &alerts;
        LoadingDialog &loading;
        Router &router;
        // Registers the node list the switch chooses from (kept when there is one).
        std::function<void()> ensureNodeList;
        std::function<int(int bound)> random; // uniform in [0, bound)
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    explicit WebsiteNavigator(Deps deps, QObject *parent = nullptr);
    static WebsiteNavigator *create(ServiceRegistry &registry);

    // The node to switch to for site, or -1 when no switch is needed or possible.
    static qint64 _judgeSwithNode(const Website &site, const QHash<qint64, Node> &nodesMap,
                                  const std::optional<UserPlan> &plan, qint64 currentId, const QDateTime &now,
                                  const std::function<int(int)> &random);

    // Called each time the sheet is built.
    Q_INVOKABLE void sheetOpened();
    // Prepares the VPN for the site; answers whether the site should be opened.
    QCoro::Task<bool> _jumptoUri(Website site);
    Q_INVOKABLE QCoro::QmlTask jump(const QVariant &site);
    QCoro::Task<bool> _jumpDelay(bool connected);

private:
    QCoro::Task<bool> connectAndWait();
    QCoro::Task<bool> switchAndWait(Node node);

    Deps m_deps;
};
