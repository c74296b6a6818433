#pragma once
#include "controllers/controller_context.h"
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
#include <QtQml/qqmlregistration.h>

class KivoDio;

// Behind the home screen: the start-up load of a signed-in session, the side menu's state and
// actions, and the plan refresh that keeps the connected node allowed.
class HomeController : public QObject, public Lifecycle
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(bool drawerOpen READ drawerOpen WRITE setDrawerOpen NOTIFY drawerOpenChanged)
    Q_PROPERTY(QString officialUrl READ officialUrl NOTIFY officialUrlChanged)
    Q_PROPERTY(bool websiteEnabled READ websiteEnabled NOTIFY websiteEnabledChanged)
    Q_PROPERTY(QStringList networkTestTargets READ networkTestTargets NOTIFY networkTestTargetsChanged)
    Q_PROPERTY(QVariantList comparisonRows READ comparisonRows NOTIFY comparisonRowsChanged)
    // The menu's account and version lines.
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(bool passwordSet READ passwordSet NOTIFY profileChanged)
    Q_PROPERTY(int level READ level NOTIFY profileChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
public:
    static constexpr std::chrono::milliseconds kPlanInterval{60'000};
    static constexpr std::chrono::milliseconds kSupportRetryPause{100};

    struct Options
    {
        KivoDio *dio = nullptr; // the API transport; null: remote API lists are not applied
        std::unique_ptr<VersionCheck> version;
        std::chrono::milliseconds planInterval = kPlanInterval;
    };

    HomeController(const ControllerContext &context, Options options, QObject *parent = nullptr);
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
    QString username() const;
    QString email() const;
    bool passwordSet() const;
    int level() const;
    QString version() const;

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
    void profileChanged();
    void versionChanged();
    void loadFinished();

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> loadConfig();
    QCoro::Task<QVariantMap> loadSupport();
    void setOfficialUrl(const QString &url);
    void onApplicationStateChanged(Qt::ApplicationState state);

    const ControllerContext m_context;
    Options m_options;
    bool m_drawerOpen = false;
    QString m_officialUrl;
    bool m_websiteEnabled = false;
    QStringList m_networkTestTargets;
    QVariantList m_comparisonRows;
    QTimer *m_watch = nullptr;
    bool m_paused = false;
    QMetaObject::Connection m_lifecycle;
};
