#pragma once
#include "util/lifecycle.h"
// Complete, so that QML sees the banner feed it is handed as an object.
#include "controllers/banner_feed.h"
#include "controllers/controller_context.h"
#include "models/node.h"
#include "models/user_plan.h"
#include "models/website.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QCoroQmlTask>
#include <functional>
#include <optional>
#include <QtQml/qqmlregistration.h>

class PendingValue;

// Behind the connect screen: which node to show, the connect sequence that ties the plan, the
// node choice, the node's link and the VPN together, the website entries and the plan rings.
class ConnectController : public QObject, public Lifecycle
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QVariant node READ nodeValue NOTIFY nodeChanged)
    Q_PROPERTY(bool highSpeed READ highSpeed NOTIFY nodeChanged)
    Q_PROPERTY(QVariantList websites READ websitesList NOTIFY websitesChanged)
    Q_PROPERTY(bool notificationEnabled READ notificationEnabled NOTIFY notificationEnabledChanged)
    Q_PROPERTY(QString modeLabel READ modeLabel NOTIFY settingsChanged)
    Q_PROPERTY(bool websiteSwitch READ websiteSwitch NOTIFY settingsChanged)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY planChanged)
    Q_PROPERTY(double dataUsed READ dataUsed NOTIFY planChanged)
    Q_PROPERTY(QString dataNumber READ dataNumber NOTIFY planChanged)
    Q_PROPERTY(QString dataUnit READ dataUnit NOTIFY planChanged)
    Q_PROPERTY(QString planName READ planName NOTIFY planChanged)
public:
    static inline const QString kNoNodeText = QStringLiteral("暫無可用線路，請稍後再試");
    static inline const QString kNoRecommendationText = QStringLiteral("暫無線路可用，請稍後再試");
    static inline const QString kPrepareFailedText = QStringLiteral("連線斷開:2001");
    static inline const QString kNoLinkText = QStringLiteral("無法連線，請稍候再試");
    // While connected, requests through the node keep getting no answer.
    static inline const QString kNodeUnresponsiveText = QStringLiteral("目前線路沒有回應");
    static inline const QString kSwitchNodeLabel = QStringLiteral("切換線路");
    static inline const QString kNodesRoute = QStringLiteral("/nodes");

    struct Hooks
    {
        // The tray icon's connected look; absent while there is no tray.
        std::function<void(bool connected)> trayConnected;
        // Asks the system to allow notifications; absent: they are always allowed here.
        std::function<bool()> requestNotifications;
        std::function<void()> cancelNotifications;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    ConnectController(const ControllerContext &context, Hooks hooks, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

    PendingValue *future() const { return m_future; }
    bool pending() const { return m_pending; }
    // 1 while a connect sequence runs here, else the VPN state.
    int state() const;
    QVariant nodeValue() const;
    bool highSpeed() const;
    const QList<Website> &websites() const { return m_websites; }
    QVariantList websitesList() const;
    bool notificationEnabled() const { return m_notificationEnabled; }
    QString modeLabel() const;
    bool websiteSwitch() const;

    bool hasPlan() const { return plan().has_value(); }
    double dataUsed() const;
    QString dataNumber() const;
    QString dataUnit() const;
    QString planName() const;
    // The time ring at this moment: caption, number, unit, elapsed, live.
    Q_INVOKABLE QVariantMap timeLeft() const;

    Q_INVOKABLE void updateData();
    QCoro::Task<bool> switchVpn();
    QCoro::Task<bool> updateNode(std::optional<Node> node);
    bool syncNotificationPermission(bool enabled);
    Q_INVOKABLE void cancelLocalNotification();

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask tapConnect();
    Q_INVOKABLE QCoro::QmlTask pickNode(const QVariant &node);
    // The banners of one carousel; lives as long as owner.
    Q_INVOKABLE BannerFeed *bannerFeed(QObject *owner);

    QCoro::Task<Node> _ensureNode();
    QCoro::Task<std::optional<UserPlan>> _ensurePlan();
    QCoro::Task<bool> _connect();
    QCoro::Task<void> _updateWebsite();

signals:
    void futureChanged();
    void pendingChanged();
    void stateChanged();
    void nodeChanged();
    void websitesChanged();
    void notificationEnabledChanged();
    void settingsChanged();
    void planChanged();

private:
    std::optional<UserPlan> plan() const;
    void setPending(bool pending);
    qint64 storedNodeId() const;
    bool permitted(const std::optional<Node> &node) const;
    QCoro::Task<bool> runConnect();
    QCoro::Task<std::optional<QString>> acquireLink(Node node);

    const ControllerContext m_context;
    Hooks m_hooks;
    PendingValue *m_future = nullptr;
    bool m_pending = false;
    QList<Website> m_websites;
    bool m_notificationEnabled = true;
    int m_shownState = -1; // the state the tray was last told about
};
