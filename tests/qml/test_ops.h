#pragma once
#include "app/pending_value.h"
#include "app/qml_singletons.h"
#include "controllers/banner_feed.h"
#include "controllers/nodes_controller.h"
#include "controllers/socks_port_controller.h"

#include "plans_stage.h"
#include "rewards_stage.h"

#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <memory>
#include <optional>

class StandInScreens;

// Makes operations in each end state for QML tests and screenshot scenes (import KivoTest).
class TestOps : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Session logouts asked for by loaders.
    Q_PROPERTY(int logouts READ logouts NOTIFY logoutsChanged)
    // What the feeds of bannerFeed fetch, and how often they fetched.
    Q_PROPERTY(QVariantList banners MEMBER m_banners)
    Q_PROPERTY(int bannerFetches MEMBER m_bannerFetches NOTIFY bannerFetchesChanged)
    // The link schemes the test runner's URL launcher opens (none by default), and what it opened.
    Q_PROPERTY(QStringList launchSchemes MEMBER m_launchSchemes)
    Q_PROPERTY(QStringList launched MEMBER m_launched NOTIFY launchedChanged)
public:
    // Not default-constructible, so that engines take the provided instance instead of making one.
    explicit TestOps(QObject *parent);
    ~TestOps() override;

    // The one instance every engine gets (the test runner's or the screenshot tool's).
    static void provide(TestOps *ops);
    static TestOps *create(QQmlEngine *engine, QJSEngine *script) { return QmlSingleton<TestOps>::create(engine, script); }

    Q_INVOKABLE PendingValue *running();
    Q_INVOKABLE PendingValue *resolved(const QVariant &value);
    Q_INVOKABLE PendingValue *empty();
    // kind: "network", "expired", "service" or "other"
    Q_INVOKABLE PendingValue *failed(const QString &kind);
    // What an input method does to the focused text input: shows preedit, or commits commit.
    Q_INVOKABLE void compose(QObject *input, const QString &preedit, const QString &commit);
    // A banner feed over `banners`, refreshed every intervalMs, living as long as owner.
    Q_INVOKABLE BannerFeed *bannerFeed(QObject *owner, int intervalMs);
    // Real screen controllers over stand-in services (see StandInScreens).
    Q_INVOKABLE QVariantMap connectScreen(const QJSValue &options);
    // Script arrays and objects arrive as they are: converted here, all levels deep.
    Q_INVOKABLE NodesController *nodesScreen(const QJSValue &groups, const QJSValue &current, int answerDelayMs);
    Q_INVOKABLE QVariantMap settingsScreen(const QJSValue &options);
    Q_INVOKABLE SocksPortController *socksPortScreen(const QJSValue &options);
    // Drops the stand-in screens while the application still runs.
    void release();
    // A plans controller over a scripted server (see PlansStage), living as long as owner.
    Q_INVOKABLE QObject *plansController(QObject *owner, const QVariantMap &fixture);
    // A coupons controller whose list is `coupons` (see CouponsStage), living as long as owner.
    Q_INVOKABLE QObject *couponsController(QObject *owner, const QVariantList &coupons);
    // Payment and orders controllers over a scripted server (see PaymentStage), living as long as owner.
    Q_INVOKABLE QObject *payController(QObject *owner, const QVariantMap &args, const QVariantMap &fixture);
    Q_INVOKABLE QObject *ordersController(QObject *owner, const QVariantMap &fixture);
    // A user plans controller over a scripted server (see UserPlansStage), living as long as owner.
    Q_INVOKABLE QObject *userPlansController(QObject *owner, const QVariantMap &fixture);
    // The redeem, inviter-code and share controllers over a scripted server (see RewardsStage),
    // living as long as owner.
    Q_INVOKABLE QObject *rewardsStage(QObject *owner, const QVariantMap &fixture);
    // An installer download's dialog state, living as long as owner: state 0 running, 1 done,
    // 2 failed; total -1 for an unknown length.
    Q_INVOKABLE QObject *installerDownload(QObject *owner, int state, qint64 received, qint64 total);
    // The support, questions and document controllers over a scripted server (see SupportStage),
    // living as long as owner.
    Q_INVOKABLE QObject *supportStage(QObject *owner, const QJSValue &fixture);
    // A diagnosis controller over scripted checks (see DiagnoseStage), living as long as owner.
    Q_INVOKABLE QObject *diagnoseStage(QObject *owner, const QJSValue &fixture);
    // Where the controllers made here show dialogs, routes and notices.
    void setUi(PlansStage::Ui ui) { m_ui.emplace(ui); }

    bool launchable(const QUrl &url) const { return m_launchSchemes.contains(url.scheme()); }
    bool recordLaunch(const QUrl &url)
    {
        if (!launchable(url))
            return false;
        m_launched << url.toString(QUrl::FullyEncoded);
        emit launchedChanged();
        return true;
    }

    int logouts() const { return m_logouts; }
    void countLogout()
    {
        ++m_logouts;
        emit logoutsChanged();
    }

signals:
    void logoutsChanged();
    void bannerFetchesChanged();
    void launchedChanged();

private:
    int m_logouts = 0;
    QVariantList m_banners;
    int m_bannerFetches = 0;
    QStringList m_launchSchemes;
    QStringList m_launched;
    std::unique_ptr<StandInScreens> m_screens;
    std::optional<PlansStage::Ui> m_ui;
};
