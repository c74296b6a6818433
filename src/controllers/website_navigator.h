#pragma once
#include "controllers/controller_context.h"
#include "models/node.h"
#include "models/user_plan.h"
#include "models/website.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <QtQml/qqmlregistration.h>

class ConnectController;

// The website sheet's taps: makes sure the VPN runs on a node through which the site works,
// offering to connect or to switch node first, and tells whether to open the site. Lives with
// the home screen instance that shows the sheet; the connect controller it drives is dropped at
// sign-in and logout, so it is held weakly and a tap after that does nothing.
class WebsiteNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
public:
    static constexpr std::chrono::milliseconds kWintunDelay{2500};
    static constexpr std::chrono::milliseconds kProxyDelay{500};

    struct Hooks
    {
        // Registers the node list the switch chooses from (kept when there is one).
        std::function<void()> ensureNodeList;
        std::function<int(int bound)> random; // uniform in [0, bound)
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    WebsiteNavigator(const ControllerContext &context, ConnectController *connect, Hooks hooks,
                     QObject *parent = nullptr);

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

    const ControllerContext m_context;
    QPointer<ConnectController> m_connect;
    Hooks m_hooks;
};
