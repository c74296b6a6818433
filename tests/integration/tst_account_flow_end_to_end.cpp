// The real window driven like a user against the stand-in back end and its node: first start,
// guide, device account, connect with traffic through the node, switch account, login with its
// failures, remote configuration across a restart, the plan refresh and logout.
#include "app_session.h"
#include "await_task.h"
#include "backend_rpc.h"
#include "build_config.h"
#include "origin_server.h"

#include "app/app_alert_dialog.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "controllers/controller_context.h"
#include "controllers/controller_rpc.h"
#include "controllers/home_controller.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/system_dns_resolver.h"
#include "rpc/jrpc.h"
#include "rpc/kivo_dio.h"
#include "rpc/node_proxy.h"
#include "rpc/system_proxy.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/messenger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kDemoPassword = QStringLiteral("kivo1234");
} // namespace

class TestAccountFlowEndToEnd : public QObject
{
    Q_OBJECT

    AppSession m_session;
    std::unique_ptr<OriginServer> m_origin;
    QStringList m_apis;
    QString m_secureUrl;
    std::unique_ptr<SettingService> m_restartedSettings;
    std::unique_ptr<Cache> m_restartedCache;
    std::unique_ptr<DNS> m_restartedDns;
    std::unique_ptr<KivoDio> m_restarted;

    ServiceRegistry &registry() { return m_session.registry(); }
    Router &router() { return m_session.router(); }
    WindowDriver &ui() { return m_session.ui(); }
    template <class T> T &service() { return m_session.service<T>(); }

    bool primaryEnabled() { return ui().item(QStringLiteral("primaryButton"))->property("enabled").toBool(); }

    QStringList notices(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const auto &args : spy)
            texts << args.at(0).toString();
        return texts;
    }

    QByteArray fetchThroughProxy()
    {
        return SystemProxySandbox::fetchThroughProxy(service<VpnService>(),
                                                     QStringLiteral("http://127.0.0.1:%1/hello").arg(m_origin->port()));
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_session.startBackend());
        m_origin = std::make_unique<OriginServer>();
        const QString base = m_session.baseUrl();
        // The remote configuration sends its own list and secure URL: both must be applied.
        m_apis = {base, QStringLiteral("https://127.0.0.2:%1").arg(m_session.backend().tlsPort())};
        m_secureUrl = QString::fromLatin1(BuildConfig::secureUri);
        m_session.backend().control(QStringLiteral("config"),
                                    QJsonObject{{"apis", QStringLiteral("  %1  %2 ftp://nowhere").arg(m_apis[0], m_apis[1])},
                                                {"secure_url", QStringLiteral(" %1 ").arg(m_secureUrl)}});
        {
            // A remembered list as an older release left it: the first calls reach this back end.
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, base);
        }
        QVERIFY(m_session.startClient());
    }

    void cleanupTestCase() { m_session.stop(); }

    void firstStartThroughGuideAndDeviceAccountToConnected()
    {
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        QTRY_VERIFY(ui().item(QStringLiteral("welcomePage")));
        QQuickItem *actions = ui().item(QStringLiteral("welcomeActions"));
        QVERIFY(actions);
        QCOMPARE(actions->opacity(), 0.0);

        QQuickItem *guide = ui().item(QStringLiteral("guide"));
        ui().tap(guide);
        QTest::qWait(600);
        QCOMPARE(actions->opacity(), 0.0);
        ui().tap(guide);
        QTRY_COMPARE(actions->opacity(), 1.0); // the fade ends after the third slide arrives

        ui().tap(ui().item(QStringLiteral("registerButton")));
        // A new device account without an inviter is asked for one on its way home.
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome/inviter_code"), 8000);
        QCOMPARE(router().depth(), 1);
        QTRY_VERIFY(ui().item(QStringLiteral("inviterCodePage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("inviterCodePage")));
        QVERIFY(ui().item(QStringLiteral("secondaryButton"))->isVisible()); // "跳過"
        QSignalSpy shown(&service<NoticeMessenger>(), &NoticeMessenger::noticeRequested);
        ui().type(QStringLiteral("codeInput"), QStringLiteral("kivodemo"));
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE(notices(shown), QStringList{QStringLiteral("綁定成功")});
        auto *codeField = ui().item(QStringLiteral("codeInput"))->findChild<QQuickItem *>(QStringLiteral("field"));
        QCOMPARE(codeField->property("text").toString(), QStringLiteral("KIVODEMO"));
        QVERIFY(!codeField->isEnabled());
        QCOMPARE(router().currentRoute(), QStringLiteral("/welcome/inviter_code"));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 3000);
        QCOMPARE(service<UserService>().inviterCode(), QStringLiteral("KIVODEMO"));
        QVERIFY(service<SessionService>().isLogged());
        QVERIFY(!service<AppInfo>().udid().isEmpty());
        m_session.waitForHomeLoad();
        QVERIFY(!service<UserService>().username().isEmpty());
        QVERIFY(service<UserService>().currentPlan());

        m_session.connectVpn();
        QCOMPARE(fetchThroughProxy(), QByteArray("hello from origin"));
        QVERIFY(awaitTask(service<VpnService>().disconnect()));
        QTRY_VERIFY(service<VpnService>().isStopped());
        QVERIFY(fetchThroughProxy().isEmpty());

        // A device account has no password: the menu offers to switch accounts.
        auto *home = registry().find<HomeController>();
        home->setDrawerOpen(true);
        QQuickItem *button = ui().item(QStringLiteral("logoutButton"));
        QTRY_VERIFY(button && button->isVisible());
        QTest::qWait(300);
        QVERIFY(button->findChild<QObject *>() != nullptr);
        ui().tap(button);
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/login"));
        QVERIFY(!home->drawerOpen());
        QVERIFY(service<SessionService>().isLogged());
    }

    void loginRefusesWrongPasswordAndReportsNetworkFailure()
    {
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("loginPage")));
        QSignalSpy shown(&service<NoticeMessenger>(), &NoticeMessenger::noticeRequested);
        const QString previousToken = service<SessionService>().token();

        ui().type(QStringLiteral("accountInput"), QStringLiteral("  %1 ").arg(kDemoUser));
        ui().type(QStringLiteral("passwordInput"), QStringLiteral("12345"));
        QVERIFY(!primaryEnabled());
        QVERIFY(ui().item(QStringLiteral("passwordInput"))->findChild<QQuickItem *>(QStringLiteral("errorText"))->isVisible() == false);

        ui().type(QStringLiteral("passwordInput"), QStringLiteral("wrong-pw"));
        QVERIFY(primaryEnabled());

        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE(notices(shown), QStringList{QStringLiteral("帳號或密碼錯誤")});
        QTRY_VERIFY(primaryEnabled());
        QCOMPARE(router().currentRoute(), QStringLiteral("/login"));
        QCOMPARE(service<SessionService>().token(), previousToken); // the old session is untouched

        m_session.backend().control(QStringLiteral("fault"), QJsonObject{{"method", "users.login"}, {"drop", true}});
        shown.clear();
        ui().type(QStringLiteral("passwordInput"), kDemoPassword);
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(notices(shown), QStringList{Messenger::kNetworkErrorText}, 15000);
        // The diagnosis is offered once the client has that screen.
        QCOMPARE(shown.first().at(1).toString(),
                 router().knowsRoute(NoticeMessenger::kDiagnoseRoute) ? NoticeMessenger::kDiagnoseLabel : QString());
        QCOMPARE(router().currentRoute(), QStringLiteral("/login"));
        m_session.backend().control(QStringLiteral("fault"), QJsonObject{{"method", "users.login"}, {"clear", true}});

        QTRY_VERIFY(primaryEnabled());
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        QCOMPARE(router().depth(), 1);
        QCOMPARE(service<SessionService>().id(), kDemoUser);
        QCOMPARE(service<UserService>().username(), QString::number(kDemoUser));
        m_session.waitForHomeLoad();
    }

    void remoteConfigurationIsStoredAndUsedAfterRestart()
    {
        KivoDio *dio = KivoDio::instance();
        QCOMPARE(dio->apis(), m_apis);
        QCOMPARE(dio->secureUri(), QUrl(m_secureUrl));
        auto &settings = service<SettingService>();
        QCOMPARE(settings.getString(SettingKeys::apis), std::nullopt); // the legacy copy is gone

        // A restart: a new transport over the stored settings, nothing remembered in memory.
        // It stays until the process ends: the image relay keeps using the last started transport.
        m_restartedSettings.reset(SettingService::init(m_session.settingsDir()));
        m_restartedCache = std::make_unique<Cache>(BuildConfig::cacheAesKey);
        m_restartedDns = std::make_unique<DNS>(*m_restartedCache, std::make_shared<SystemDnsResolver>());
        m_restarted = std::make_unique<KivoDio>(*m_restartedSettings, *m_restartedCache, *m_restartedDns,
                                                KivoDio::buildSetup()); // its built-in list names other ports
        KivoDio &fresh = *m_restarted;
        awaitTask(fresh.start());
        QCOMPARE(fresh.apis(), m_apis);
        QCOMPARE(fresh.secureUri(), QUrl(m_secureUrl));
        Jrpc jrpc([&fresh] { return fresh.get(); });
        const KivoRpcContext context{jrpc, service<AppInfo>(), {[] { return qint64(0); }, [] { return QString(); }}};
        const QVariantMap config = awaitTask(SystemProxy(context).config());
        QCOMPARE(config.value(QStringLiteral("officialUrl")).toString(), service<HomeController>().officialUrl());
    }

    void planThatStopsAllowingTheNodeDisconnects()
    {
        auto *current = registry().find<HomeController>();
        QVERIFY(current);
        // The same controller with a short refresh interval in place of the minute.
        auto &users = service<UserService>();
        auto &session = service<SessionService>();
        auto &appInfo = service<AppInfo>();
        HomeController::Options options;
        options.dio = KivoDio::instance();
        options.planInterval = 300ms;
        registry().put(new HomeController(*ControllerContext::from(registry()), std::move(options)));
        m_session.waitForHomeLoad();
        // A PRO node, allowed by the PRO plan the account holds.
        const QList<NodeGroup> groups = awaitTask(NodeProxy(controllerRpc(appInfo, session)).list(true));
        QVERIFY(!groups.isEmpty());
        const auto pro = std::find_if(groups[0].items.cbegin(), groups[0].items.cend(), [](const Node &n) { return n.type == 1; });
        QVERIFY(pro != groups[0].items.cend());
        service<NodeService>().setCurrent(*pro);
        m_session.connectVpn();
        QTest::qWait(900); // refreshes while the plan allows the node keep the connection
        QVERIFY(service<VpnService>().isConnected());

        m_session.backend().control(QStringLiteral("user_plans"),
                           QJsonObject{{"id", kDemoUser},
                                       {"plans", QJsonArray{QJsonObject{{"type", 0}}}}}); // the free plan, in force
        QTRY_VERIFY_WITH_TIMEOUT(service<VpnService>().isStopped(), 10000);
        QCOMPARE(users.currentPlan()->type, 0);
        // The refusal explains itself; closing it leaves the home screen.
        QTRY_VERIFY(!service<AppAlertDialog>().currentDialogName().isEmpty());
        service<AppAlertDialog>().close(false);
    }

    void logoutReturnsToWelcome()
    {
        QVERIFY(service<UserService>().passwordSet());
        // A fresh home screen over the controller the previous case put in place.
        router().replaceAll(QStringLiteral("/home"));
        auto *home = registry().find<HomeController>();
        WindowDriver::waitForTransition(ui().item(QStringLiteral("homePage")));
        home->setDrawerOpen(true);
        QTest::qWait(400);
        ui().tap(ui().item(QStringLiteral("logoutButton")));
        QTRY_COMPARE(router().stack().constFirst().name, QStringLiteral("/welcome"));
        QVERIFY(!service<SessionService>().isLogged());
        QVERIFY(!registry().find<HomeController>());
        QVERIFY(!service<NodeService>().hasCurrent());
        // Somebody has used this computer: the login screen opens over the welcome screen.
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/login"));
        QCOMPARE(router().depth(), 2);
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")) && ui().item(QStringLiteral("accountInput")));
        QCOMPARE(ui().item(QStringLiteral("accountInput"))->findChild<QQuickItem *>(QStringLiteral("field"))->property("text").toString(),
                 service<UserService>().email().isEmpty() ? QString::number(kDemoUser) : service<UserService>().email());
    }

};

QTEST_MAIN(TestAccountFlowEndToEnd)
#include "tst_account_flow_end_to_end.moc"
