// Screens and controllers whose life ends while work of theirs still waits, driven like a user
// in the real window against the stand-in back end and its node (kv-ss-local, sysproxy). The
// faults looked for are uses of freed objects: they show as crashes or sanitizer reports (run
// the ASan build), and as services deleted from under the registry by the script engine.
#include "app_session.h"
#include "await_task.h"
#include "backend_rpc.h"

#include "app/app_alert_dialog.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "controllers/connect_controller.h"
#include "controllers/home_controller.h"
#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "app/api.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kDemoPassword = QStringLiteral("kivo1234");
} // namespace

class TestScreenLifetimes : public QObject
{
    Q_OBJECT

    AppSession m_session;

    Router &router() { return m_session.router(); }
    WindowDriver &ui() { return m_session.ui(); }
    template <class T> T &service() { return m_session.service<T>(); }

    // The login screen is on top: signs in with the demo account and waits for the home screen.
    void logIn()
    {
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("loginPage")));
        ui().type(QStringLiteral("accountInput"), QString::number(kDemoUser));
        ui().type(QStringLiteral("passwordInput"), kDemoPassword);
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        QCOMPARE(service<SessionService>().id(), kDemoUser);
        m_session.waitForHomeLoad();
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_session.startBackend());
        {
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, m_session.baseUrl());
        }
        m_session.backend().control(QStringLiteral("config"), QJsonObject{{"apis", m_session.baseUrl()}});
        QVERIFY(m_session.startClient());
    }

    void cleanupTestCase() { m_session.stop(); }

    // Sign-in, home, sign-in again, website tap. The second sign-in renews the home screen's
    // controllers; the tap must drive the new connect controller, never the one that is gone.
    void websiteTapAfterSigningInAgain()
    {
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        QTRY_VERIFY(ui().item(QStringLiteral("registerButton")));
        ui().tap(ui().item(QStringLiteral("registerButton")));
        // A new device account is asked for an inviter code first: "跳過".
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome/inviter_code"), 8000);
        QTRY_VERIFY(ui().item(QStringLiteral("inviterCodePage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("inviterCodePage")));
        ui().tap(ui().item(QStringLiteral("secondaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        m_session.waitForHomeLoad();
        QPointer<ConnectController> first = m_session.registry().find<ConnectController>();
        QVERIFY(first);

        m_session.registry().find<HomeController>()->switchAccount();
        logIn();
        m_session.collectGarbage();
        QVERIFY(first.isNull());
        auto *connect = m_session.registry().find<ConnectController>();
        QVERIFY(connect);
        QSignalSpy pending(connect, &ConnectController::pendingChanged);

        QTRY_VERIFY(!connect->websites().isEmpty());
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = ui().shown(QStringLiteral("websiteButton"))) && button->isEnabled());
        WindowDriver::waitUntilStill(button); // it has just joined the row
        ui().tap(button);
        QTRY_VERIFY(ui().shown(QStringLiteral("websiteTile")));
        QQuickItem *tile = ui().shown(QStringLiteral("websiteTile"));
        WindowDriver::waitUntilStill(tile); // the sheet has slid in
        ui().tap(tile);
        // "連線VPN？" or "更換線路？" over the sheet, as the site's nodes decide: both connect on
        // "繼續" / "更換".
        const QString sheet = QStringLiteral("websiteSheet");
        QTRY_VERIFY(router().isDialogOnTop() && router().currentDialogName() != sheet);
        service<AppAlertDialog>().close(true);
        QTRY_VERIFY(!pending.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(service<VpnService>().isConnected(), 15000);
        // The busy dialog closed; the sheet stays.
        QTRY_COMPARE_WITH_TIMEOUT(router().currentDialogName(), sheet, 5000);
        QVERIFY(awaitTask(service<VpnService>().disconnect()));
        QTRY_VERIFY(service<VpnService>().isStopped());
    }

    // After the home screen is gone no page holds the objects it was handed; the script engine
    // must still not collect the permanent services (the menu read the account and the version).
    void leavingHomeForWelcomeKeepsTheServices()
    {
        if (router().currentRoute() != QStringLiteral("/home"))
            router().replaceAll(QStringLiteral("/home"));
        QTRY_VERIFY(ui().item(QStringLiteral("menuPage"))); // it reads the account and the version
        const QPointer<QQuickItem> home = ui().item(QStringLiteral("homePage"));
        const AppSession::Services services = m_session.watchServices();
        service<Api>().cleanController();
        router().replaceAll(QStringLiteral("/welcome"));
        QTRY_VERIFY(ui().item(QStringLiteral("welcomePage")));
        QTRY_VERIFY(home.isNull());
        m_session.collectGarbage();
        QVERIFY(services.alive());
        // Somebody has used this computer: the login screen opens over the welcome screen.
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/login"));
        logIn();
    }

    // The nodes screen is left while its list request still waits, in each way a screen is
    // left, with the script engine collecting at once: nothing that the screen was handed may be
    // deleted under the registry, and nothing may touch the gone controller when the answer comes.
    void leavingAScreenWhileItsLoadWaits_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"back", "replace", "sign-in", "diagnose"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void leavingAScreenWhileItsLoadWaits()
    {
        QFETCH(QString, how);
        const AppSession::Services services = m_session.watchServices();
        // Longer than the start-up screen's pause: every way out happens while the list waits.
        m_session.backend().control(QStringLiteral("latency"), QJsonObject{{"method", "nodes.list"}, {"ms", 2600}});
        router().push(QStringLiteral("/nodes"));
        QTRY_VERIFY(ui().item(QStringLiteral("nodesPage")));
        QPointer<QObject> nodes = ui().item(QStringLiteral("nodesPage"))->property("controller").value<QObject *>();
        QVERIFY(nodes);
        if (how == "back") {
            router().pop();
        } else if (how == "replace") {
            router().replaceAll(QStringLiteral("/home"));
        } else if (how == "sign-in") {
            service<Api>().cleanController();
            router().replaceAll(QStringLiteral("/home"));
        } else {
            // The notice's "診斷" opens the diagnosis over the nodes screen; back leaves both.
            service<NoticeMessenger>().runAction(NoticeMessenger::kDiagnoseRoute);
            QTRY_VERIFY(ui().item(QStringLiteral("diagnosePage")));
            m_session.collectGarbage();
            router().back();
            QTRY_COMPARE(router().currentRoute(), QStringLiteral("/nodes"));
            router().back();
        }
        m_session.collectGarbage();
        QTRY_VERIFY(nodes.isNull());
        QTest::qWait(2800); // the list's answer arrives for nobody
        m_session.collectGarbage();
        QVERIFY(services.alive());
        m_session.backend().control(QStringLiteral("latency"), QJsonObject{{"method", "nodes.list"}, {"ms", 0}});
        QCOMPARE(router().currentRoute(), QStringLiteral("/home"));
    }

    // As a user once crashed it: connected, nodes screen, its error view, back end stopped,
    // "重試" (which now waits), the notice's "診斷", and leaving both screens while that load
    // still waits. The client must go on, and the disconnect must still work.
    void stoppedBackEndThenNodesRetryAndDiagnose()
    {
        m_session.connectVpn();
        const AppSession::Services services = m_session.watchServices();
        m_session.backend().control(QStringLiteral("fault"), QJsonObject{{"method", "nodes.list"}, {"code", -500}});
        router().push(QStringLiteral("/nodes"));
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = ui().item(QStringLiteral("nodesPage"))));
        WindowDriver::waitForTransition(page);
        // Past the response cache, which may hold the list of a moment ago.
        QTRY_VERIFY(page->findChild<QQuickItem *>(QStringLiteral("refreshButton"))->isVisible());
        ui().tap(page->findChild<QQuickItem *>(QStringLiteral("refreshButton")));
        QTRY_VERIFY(ui().shown(QStringLiteral("errorView")));
        m_session.collectGarbage();
        m_session.stopBackend();
        ui().tap(ui().shown(QStringLiteral("retryButton")));
        QTRY_VERIFY(!ui().shown(QStringLiteral("errorView")));
        service<NoticeMessenger>().runAction(NoticeMessenger::kDiagnoseRoute);
        QTRY_VERIFY(ui().item(QStringLiteral("diagnosePage")));
        m_session.collectGarbage();
        router().back();
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/nodes"));
        router().back();
        QTRY_COMPARE(router().stack().constLast().name, QStringLiteral("/home"));
        m_session.collectGarbage();
        QTRY_VERIFY(ui().item(QStringLiteral("homePage")));
        m_session.collectGarbage();
        QVERIFY(services.alive());
        QVERIFY(service<VpnService>().isConnected());
        QVERIFY(awaitTask(service<VpnService>().disconnect()));
        QTRY_VERIFY(service<VpnService>().isStopped());
    }
};

QTEST_MAIN(TestScreenLifetimes)
#include "tst_screen_lifetimes.moc"
