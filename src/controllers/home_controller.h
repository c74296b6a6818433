#pragma once
#include "util/lifecycle.h"
#include "controllers/version_check.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <memory>

class Api;
class AppAlertDialog;
class KivoDio;
class NodeService;
class Router;
class SettingService;
class UserService;
class VpnService;
struct KivoRpcContext;

// Behind the home screen: the start-up load of a signed-in session, the side menu's state and
// actions, and the plan refresh that keeps the connected node allowed.
class HomeController : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY drawerOpenChanged)
    Q_PROPERTY(QString officialUrl READ officialUrl NOTIFY officialUrlChanged)
    Q_PROPERTY(bool websiteEnabled READ websiteEnabled NOTIFY websiteEnabledChanged)
    Q_PROPERTY(QStringList networkTestTargets READ networkTestTargets NOTIFY networkTestTargetsChanged)
    Q_PROPERTY(QVariantList comparisonRows READ comparisonRows NOTIFY comparisonRowsChanged)
public:
    static constexpr std::chrono::milliseconds kPlanInterval{60'000};
    static constexpr std::chrono::milliseconds kSupportRetryPause{100};

    struct Deps
    {
        const KivoRpcContext &rpc;
        SettingService &settings;
        UserService &users;
        NodeService &nodes;
        VpnService &vpn;
        Api &api;
        AppAlertDialog &alerts;
        Router &router;
        KivoDio *dio; // the API transport; null: remote API lists are not applied
        std::unique_ptr<VersionCheck> version;
        std::chrono::milliseconds planInterval = kPlanInterval;
    };

    explicit HomeController(Deps deps, QObject *parent = nullptr);
    ~HomeController() override;

    void onInit() override;
    void onClose() override;

    bool drawerOpen() const { return m_drawerOpen; }
    void setDrawerOpen(bool open);
    Q_INVOKABLE void toggleDrawer() { setDrawerOpen(!m_drawerOpen); }

    QString officialUrl() const { return m_officialUrl; }
    bool websiteEnabled() const { return m_websiteEnabled; }
    QStringList networkTestTargets() const { return m_networkTestTargets; }
    QVariantList comparisonRows() const { return m_comparisonRows; }

    // The menu's bottom button: "登出" for an account with a password.
    Q_INVOKABLE void logout();
    // The same button for a device account: sign in to another account over the home screen.
    Q_INVOKABLE void switchAccount();

    // Application life cycle: sent to the background, and back.
    void paused();
    void resumed();

    // The start-up load; runs once from onInit.
    QCoro::Task<void> _load();
    QCoro::Task<void> _updatePlans();
    void _watchPlansChanged(bool on);

signals:
    void drawerOpenChanged();
    void officialUrlChanged();
    void websiteEnabledChanged();
    void networkTestTargetsChanged();
    void comparisonRowsChanged();
    void loadFinished();

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> loadConfig();
    QCoro::Task<QVariantMap> loadSupport();
    void setOfficialUrl(const QString &url);
    void onApplicationStateChanged(Qt::ApplicationState state);

    Deps m_deps;
    bool m_drawerOpen = false;
    QString m_officialUrl;
    bool m_websiteEnabled = false;
    QStringList m_networkTestTargets;
    QVariantList m_comparisonRows;
    QTimer *m_watch = nullptr;
    bool m_paused = false;
    QMetaObject::Connection m_lifecycle;
};
