// The real window driven like a user against the stand-in back end and its node: first start,
// guide, device account, connect with traffic through the node, switch account, login with its
// failures, remote configuration across a restart, the plan refresh and logout.
#include "await_task.h"
#include "backend_process.h"
#include "backend_rpc.h"
#include "build_config.h"
#include "origin_server.h"
#include "system_proxy_sandbox.h"
#include "test_support.h"

#include "app/app_alert_dialog.h"
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/home_controller.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/system_dns_resolver.h"
#include "platform/url_launcher.h"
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
#include "app/api.h"
#include "util/app_info.h"
#include "util/messenger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
class NoLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};
constexpr qint64 kDemoUser = 10001;
const QString kDemoPassword = QStringLiteral("kivo1234");
} // namespace

class TestAccountFlowEndToEnd : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    QTemporaryDir m_settingsDir;
    std::unique_ptr<BackendProcess> m_backend;
    std::unique_ptr<OriginServer> m_origin;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<KivoApp> m_app;
    QQuickWindow *m_window = nullptr;
    QStringList m_apis;
    QString m_secureUrl;
    std::unique_ptr<SettingService> m_restartedSettings;
    std::unique_ptr<Cache> m_restartedCache;
    std::unique_ptr<DNS> m_restartedDns;
    std::unique_ptr<KivoDio> m_restarted;

    ServiceRegistry &registry() { return ServiceRegistry::instance(); }
    Router &router() { return m_app->router(); }
    template <class T> T &service()
    {
        T *found = registry().find<T>();
        if (!found)
            qFatal("%s is not registered", T::staticMetaObject.className());
        return *found;
    }

    // The item of that name on the topmost page (or anywhere, when no page has it).
    QQuickItem *item(const QString &name)
    {
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("routeStack"));
        if (auto *top = qvariant_cast<QQuickItem *>(stack->property("currentItem"))) {
            if (top->objectName() == name)
                return top;
            if (auto *found = top->findChild<QQuickItem *>(name))
                return found;
        }
        return m_window->findChild<QQuickItem *>(name);
    }
    void tap(QQuickItem *target)
    {
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    }
    void type(const QString &inputName, const QString &text)
    {
        QQuickItem *input = item(inputName);
        QVERIFY(input);
        auto *field = input->findChild<QQuickItem *>(QStringLiteral("field"));
        QVERIFY(field);
        field->setProperty("text", QString());
        field->forceActiveFocus();
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
        QCOMPARE(field->property("text").toString(), text);
    }
    // The page has finished sliding in.
    void waitForTransition(QQuickItem *page)
    {
        QVERIFY(page);
        QTRY_COMPARE(page->opacity(), 1.0);
        QTRY_COMPARE(page->x(), 0.0);
        QTest::qWait(100);
    }
    bool primaryEnabled() { return item(QStringLiteral("primaryButton"))->property("enabled").toBool(); }

    QStringList notices(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const auto &args : spy)
            texts << args.at(0).toString();
        return texts;
    }

    // Connects through the chosen (or recommended) node as the connect screen does.
    void connectVpn()
    {
        VpnService &vpn = service<VpnService>();
        QVERIFY(awaitTask(vpn.prepare()));
        const QString link = awaitTask(service<NodeService>().acquireCurrent()).value(QStringLiteral("uri")).toString();
        QVERIFY2(link.startsWith(QStringLiteral("ssr://")), qPrintable(link));
        QVERIFY(awaitTask(vpn.connect(link, ProxyMode::all)));
        QTRY_VERIFY(vpn.isConnected());
    }
    QByteArray fetchThroughProxy()
    {
        return SystemProxySandbox::fetchThroughProxy(service<VpnService>(),
                                                     QStringLiteral("http://127.0.0.1:%1/hello").arg(m_origin->port()));
    }
    void waitForHomeLoad()
    {
        auto *home = registry().find<HomeController>();
        QVERIFY(home);
        QSignalSpy loaded(home, &HomeController::loadFinished);
        QVERIFY(loaded.wait(15000));
        // A new account's welcome coupon is announced in a dialog over the home screen.
        QTest::qWait(800);
        for (int i = 0; i < 5 && router().isDialogOnTop(); ++i) {
            service<AppAlertDialog>().close(false);
            QTest::qWait(100);
        }
        QVERIFY(!router().isDialogOnTop());
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        m_sandbox.enter();
        // The helpers live in a proxy folder beside the executable; the test's is the build's.
        const QString helpers = QCoreApplication::applicationDirPath() + QStringLiteral("/proxy");
        if (!QFileInfo::exists(helpers))
            QVERIFY(QFile::link(QStringLiteral(KIVO_BINARY_DIR "/proxy"), helpers));
        QVERIFY(QFile::exists(helpers + QStringLiteral("/kv-ss-local")));

        m_backend = std::make_unique<BackendProcess>();
        QVERIFY(m_backend->start());
        m_origin = std::make_unique<OriginServer>();
        const QString base = QStringLiteral("https://127.0.0.1:%1").arg(m_backend->tlsPort());
        // The remote configuration sends its own list and secure URL: both must be applied.
        m_apis = {base, QStringLiteral("https://127.0.0.2:%1").arg(m_backend->tlsPort())};
        m_secureUrl = QString::fromLatin1(BuildConfig::secureUri);
        m_backend->control(QStringLiteral("config"),
                           QJsonObject{{"apis", QStringLiteral("  %1  %2 ftp://nowhere").arg(m_apis[0], m_apis[1])},
                                       {"secure_url", QStringLiteral(" %1 ").arg(m_secureUrl)}});
        {
            // A remembered list as an older release left it: the first calls reach this back end.
            std::unique_ptr<SettingService> seed(SettingService::init(m_settingsDir.path()));
            seed->setString(SettingKeys::apis, base);
        }

        KivoApp::prepareApplication();
        initServices(registry(), m_settingsDir.path());
        QVERIFY(awaitTask(KivoDio::init(service<SettingService>())));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_app = std::make_unique<KivoApp>(registry(), std::make_unique<NoLauncher>());
        QVERIFY(m_app->load(*m_engine));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        if (auto *vpn = registry().find<VpnService>(); vpn && !vpn->isStopped())
            awaitTask(vpn->disconnect());
        registry().clear();
        TestSupport::flushEvents();
        m_engine.reset();
        m_app.reset();
    }

    void firstStartThroughGuideAndDeviceAccountToConnected()
    {
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        QTRY_VERIFY(item(QStringLiteral("welcomePage")));
        QQuickItem *actions = item(QStringLiteral("welcomeActions"));
        QVERIFY(actions);
        QCOMPARE(actions->opacity(), 0.0);

        QQuickItem *guide = item(QStringLiteral("guide"));
        tap(guide);
        QTest::qWait(600);
        QCOMPARE(actions->opacity(), 0.0);
        tap(guide);
        QTRY_COMPARE(actions->opacity(), 1.0); // the fade ends after the third slide arrives

        tap(item(QStringLiteral("registerButton")));
        // A new device account without an inviter is asked for one on its way home.
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome/inviter_code"), 8000);
        QCOMPARE(router().depth(), 1);
        QTRY_VERIFY(item(QStringLiteral("inviterCodePage")));
        waitForTransition(item(QStringLiteral("inviterCodePage")));
        QVERIFY(item(QStringLiteral("secondaryButton"))->isVisible()); // "跳過"
        QSignalSpy shown(&service<NoticeMessenger>(), &NoticeMessenger::noticeRequested);
        type(QStringLiteral("codeInput"), QStringLiteral("kivodemo"));
        tap(item(QStringLiteral("primaryButton")));
        QTRY_COMPARE(notices(shown), QStringList{QStringLiteral("綁定成功")});
        auto *codeField = item(QStringLiteral("codeInput"))->findChild<QQuickItem *>(QStringLiteral("field"));
        QCOMPARE(codeField->property("text").toString(), QStringLiteral("KIVODEMO"));
        QVERIFY(!codeField->isEnabled());
        QCOMPARE(router().currentRoute(), QStringLiteral("/welcome/inviter_code"));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 3000);
        QCOMPARE(service<UserService>().inviterCode(), QStringLiteral("KIVODEMO"));
        QVERIFY(service<SessionService>().isLogged());
        QVERIFY(!service<AppInfo>().udid().isEmpty());
        waitForHomeLoad();
        QVERIFY(!service<UserService>().username().isEmpty());
        QVERIFY(service<UserService>().currentPlan());

        connectVpn();
        QCOMPARE(fetchThroughProxy(), QByteArray("hello from origin"));
        QVERIFY(awaitTask(service<VpnService>().disconnect()));
        QTRY_VERIFY(service<VpnService>().isStopped());
        QVERIFY(fetchThroughProxy().isEmpty());

        // A device account has no password: the menu offers to switch accounts.
        auto *home = registry().find<HomeController>();
        home->setDrawerOpen(true);
        QQuickItem *button = item(QStringLiteral("logoutButton"));
        QTRY_VERIFY(button && button->isVisible());
        QTest::qWait(300);
        QVERIFY(button->findChild<QObject *>() != nullptr);
        tap(button);
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/login"));
        QVERIFY(!home->drawerOpen());
        QVERIFY(service<SessionService>().isLogged());
    }

    void loginRefusesWrongPasswordAndReportsNetworkFailure()
    {
        QTRY_VERIFY(item(QStringLiteral("loginPage")));
        waitForTransition(item(QStringLiteral("loginPage")));
        QSignalSpy shown(&service<NoticeMessenger>(), &NoticeMessenger::noticeRequested);
        const QString previousToken = service<SessionService>().token();

        type(QStringLiteral("accountInput"), QStringLiteral("  %1 ").arg(kDemoUser));
        type(QStringLiteral("passwordInput"), QStringLiteral("12345"));
        QVERIFY(!primaryEnabled());
        QVERIFY(item(QStringLiteral("passwordInput"))->findChild<QQuickItem *>(QStringLiteral("errorText"))->isVisible() == false);

        type(QStringLiteral("passwordInput"), QStringLiteral("wrong-pw"));
        QVERIFY(primaryEnabled());

        tap(item(QStringLiteral("primaryButton")));
        QTRY_COMPARE(notices(shown), QStringList{QStringLiteral("帳號或密碼錯誤")});
        QTRY_VERIFY(primaryEnabled());
        QCOMPARE(router().currentRoute(), QStringLiteral("/login"));
        QCOMPARE(service<SessionService>().token(), previousToken); // the old session is untouched

        m_backend->control(QStringLiteral("fault"), QJsonObject{{"method", "users.login"}, {"drop", true}});
        shown.clear();
        type(QStringLiteral("passwordInput"), kDemoPassword);
        tap(item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(notices(shown), QStringList{Messenger::kNetworkErrorText}, 15000);
        QCOMPARE(shown.first().at(1).toString(), QStringLiteral("診斷"));
        QCOMPARE(router().currentRoute(), QStringLiteral("/login"));
        m_backend->control(QStringLiteral("fault"), QJsonObject{{"method", "users.login"}, {"clear", true}});

        QTRY_VERIFY(primaryEnabled());
        tap(item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        QCOMPARE(router().depth(), 1);
        QCOMPARE(service<SessionService>().id(), kDemoUser);
        QCOMPARE(service<UserService>().username(), QString::number(kDemoUser));
        waitForHomeLoad();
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
        m_restartedSettings.reset(SettingService::init(m_settingsDir.path()));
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
        auto &api = service<Api>();
        registry().put(new HomeController({controllerRpc(appInfo, session), service<SettingService>(), users,
                                           service<NodeService>(), service<VpnService>(), api, service<AppAlertDialog>(),
                                           router(), KivoDio::instance(), nullptr, 300ms}));
        waitForHomeLoad();
        // A PRO node, allowed by the PRO plan the account holds.
        const QList<NodeGroup> groups = awaitTask(NodeProxy(controllerRpc(appInfo, session)).list(true));
        QVERIFY(!groups.isEmpty());
        const auto pro = std::find_if(groups[0].items.cbegin(), groups[0].items.cend(), [](const Node &n) { return n.type == 1; });
        QVERIFY(pro != groups[0].items.cend());
        service<NodeService>().setCurrent(*pro);
        connectVpn();
        QTest::qWait(900); // refreshes while the plan allows the node keep the connection
        QVERIFY(service<VpnService>().isConnected());

        m_backend->control(QStringLiteral("user_plans"),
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
        waitForTransition(item(QStringLiteral("homePage")));
        home->setDrawerOpen(true);
        QTest::qWait(400);
        tap(item(QStringLiteral("logoutButton")));
        QTRY_COMPARE(router().stack().constFirst().name, QStringLiteral("/welcome"));
        QVERIFY(!service<SessionService>().isLogged());
        QVERIFY(!registry().find<HomeController>());
        QVERIFY(!service<NodeService>().hasCurrent());
        // Somebody has used this computer: the login screen opens over the welcome screen.
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/login"));
        QCOMPARE(router().depth(), 2);
        QTRY_VERIFY(item(QStringLiteral("loginPage")) && item(QStringLiteral("accountInput")));
        QCOMPARE(item(QStringLiteral("accountInput"))->findChild<QQuickItem *>(QStringLiteral("field"))->property("text").toString(),
                 service<UserService>().email().isEmpty() ? QString::number(kDemoUser) : service<UserService>().email());
    }
};

QTEST_MAIN(TestAccountFlowEndToEnd)
#include "tst_account_flow_end_to_end.moc"
