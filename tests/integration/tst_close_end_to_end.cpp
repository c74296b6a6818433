// Closing the window, as a user does it, in the whole client against the stand-in back end and
// its node (kv-ss-local, sysproxy on the state file of a private runtime directory): the process
// ends with 0 and leaves neither the system proxy pointing at a dead port nor a helper running,
// and asks first only while a connection is up.
#include "app_session.h"
#include "await_task.h"
#include "backend_rpc.h"

#include "app/app_alert_dialog.h"
#include "app/app_services.h"
#include "app/router.h"
#include "controllers/network_test_controller.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/termination_signals.h"
#include "platform/tool_output.h"
#include "services/node_service.h"
#include "services/platform_channel.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/detached.h"
#include "util/setting_keys.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>
#include <csignal>

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kClientImage = QStringLiteral("kv-ss-local.exe");
constexpr int kStillRunning = -1;
} // namespace

class TestCloseEndToEnd : public QObject
{
    Q_OBJECT

    AppSession m_session;
    std::unique_ptr<Platform> m_platform;
    bool m_started = false;
    std::optional<int> m_initialFlag; // the system proxy before the client changed anything
    bool m_stoppedAtExit = false;     // the connection was down when the event loop ended

    Router &router() { return m_session.router(); }
    WindowDriver &ui() { return m_session.ui(); }
    template <class T> T &service() { return m_session.service<T>(); }

    std::optional<int> systemProxyFlag()
    {
        const QString answer = awaitTask(m_platform->shell()._runShellRet(m_platform->helpers().sysproxyQuery()));
        return ToolOutput::parseSysproxyQuery(answer).flag();
    }
    QList<qint64> clientHelpers() const
    {
        return static_cast<LinuxSystemTools &>(m_platform->tools()).helperProcesses(kClientImage);
    }

    // Starts the client, signed in with the demo account when asked (through the login screen:
    // the settings are fresh), and waits for its screen.
    void startClient(bool signedIn)
    {
        // The transport is one per process and keeps the settings it started with.
        if (m_started)
            QSKIP("one case per process: run the test with a case name (ctest does)");
        m_started = true;
        QVERIFY(m_session.startClient());
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 8000);
        m_initialFlag = systemProxyFlag();
        if (!signedIn)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(ui().item(QStringLiteral("loginButton")), 8000);
        ui().tap(ui().item(QStringLiteral("loginButton")));
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("loginPage")));
        ui().type(QStringLiteral("accountInput"), QString::number(kDemoUser));
        ui().type(QStringLiteral("passwordInput"), QStringLiteral("kivo1234"));
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        m_session.waitForHomeLoad();
    }

    // Runs step as the program's event loop would, until the program ends its loop; the code it
    // ended with, kStillRunning when it did not end within timeout.
    int runUntilExit(const std::function<void()> &step, int timeoutMs = 5000)
    {
        // The application's own loop, as in the program: only its end clears the exit request
        // for the loops that run after it.
        QTimer::singleShot(0, step);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
        guard.start(timeoutMs);
        const int code = QCoreApplication::exec();
        m_stoppedAtExit = service<VpnService>().isStopped();
        if (code != kStillRunning)
            stopServices(m_session.registry()); // what the program does after its loop
        return code;
    }

    void closeWindow() { QVERIFY(!m_session.window()->close()); } // refused: the program ends itself

    // Starts a connect through the current node and, the moment it is under way, closes the
    // window and confirms the question: the program must let the connect settle, then take it down.
    int closeWhileConnecting()
    {
        VpnService &vpn = service<VpnService>();
        if (!awaitTask(vpn.prepare()))
            return kStillRunning;
        const QString link = awaitTask(service<NodeService>().acquireCurrent()).value(QStringLiteral("uri")).toString();
        bool confirmed = false;
        QMetaObject::Connection watch = connect(&vpn, &VpnService::stateChanged, this, [&] {
            if (confirmed || vpn.state() != ProxyState::connecting)
                return;
            confirmed = true;
            closeWindow();
            QVERIFY(router().isDialogOnTop());
            service<AppAlertDialog>().close(true); // "結束"
        });
        const int code = runUntilExit([&] { detached(vpn.connect(link, ProxyMode::all), "connect"); }, 15000);
        disconnect(watch);
        return confirmed ? code : kStillRunning;
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(QFile::exists(kProxyDir + "/kv-ss-local"));
        m_platform = std::make_unique<Platform>(std::make_unique<ProcessRunner>(), ProxyFolder(kProxyDir),
                                                [](Shell &shell, const ProxyFolder &folder) {
                                                    return std::make_unique<LinuxSystemTools>(shell, folder);
                                                });
        QVERIFY(m_session.startBackend());
        {
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, m_session.baseUrl());
        }
        m_session.backend().control(QStringLiteral("config"), QJsonObject{{"apis", m_session.baseUrl()}});
    }

    void cleanupTestCase() { m_session.stop(); }

    void closing_data()
    {
        QTest::addColumn<QString>("screen");    // welcome, home, connected, connecting, speed test
        QTest::addColumn<QString>("answer");    // the exit question's button; empty: not asked
        QTest::addColumn<int>("exitCode");
        // ASCII names: ctest runs each case in a process of its own by name.
        QTest::newRow("welcome") << "welcome" << "" << 0;
        QTest::newRow("home-disconnected") << "home" << "" << 0;
        QTest::newRow("connected-quit") << "connected" << "alertOk" << 0;
        QTest::newRow("connected-cancel") << "connected" << "alertCancel" << kStillRunning;
        QTest::newRow("connecting-quit") << "connecting" << "alertOk" << 0;
        QTest::newRow("speed-test") << "speed test" << "" << 0;
    }
    void closing()
    {
        QFETCH(QString, screen);
        QFETCH(QString, answer);
        QFETCH(int, exitCode);
        startClient(screen != u"welcome");
        if (screen == u"connected") {
            m_session.connectVpn();
        } else if (screen == u"speed test") {
            router().push(QStringLiteral("/network_test"));
            QPointer<NetworkTestController> test = m_session.registry().find<NetworkTestController>();
            QVERIFY(test && test->nodeChosen());
            detached(test->startTest(), "speed test");
            // Its own connection is coming up or up.
            QTRY_VERIFY_WITH_TIMEOUT(!service<VpnService>().isStopped(), 8000);
            QCOMPARE(test->state(), int(NetworkTestController::running));
        }

        int code = kStillRunning;
        if (screen == u"connecting") {
            code = closeWhileConnecting();
        } else if (answer.isEmpty()) {
            code = runUntilExit([this] { closeWindow(); }, 10000);
            QVERIFY(!router().isDialogOnTop());
        } else {
            closeWindow();
            QQuickItem *button = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((button = ui().shown(answer)) != nullptr, 5000);
            WindowDriver::waitUntilStill(button);
            QVERIFY(router().isDialogOnTop());
            // A second close while asked does not ask again: the one question stays.
            closeWindow();
            // Kept running: a short look suffices (a disconnect and exit take far less).
            code = runUntilExit([this, button] { ui().tap(button); }, exitCode == kStillRunning ? 2000 : 15000);
        }
        QCOMPARE(code, exitCode);
        if (exitCode == kStillRunning) {
            QVERIFY(service<VpnService>().isConnected());
            QTRY_VERIFY(!router().isDialogOnTop());
            QCOMPARE(systemProxyFlag().value_or(-1), 3);
            return;
        }
        // A close takes the connection down itself, before the program's last safety net.
        QVERIFY(m_stoppedAtExit);
        // The system proxy is as it was before the client started: direct.
        QCOMPARE(systemProxyFlag().value_or(-1), m_initialFlag.value_or(-1));
        QCOMPARE(m_initialFlag.value_or(-1), 1);
        QTRY_VERIFY_WITH_TIMEOUT(clientHelpers().isEmpty(), 5000);
    }

    // The program ended from elsewhere (a forced update's "結束應用程式") while connected: the
    // end goes through the event loop's exit, after which the program takes the connection down.
    void terminateWhileConnected()
    {
        startClient(true);
        m_session.connectVpn();
        const int code = runUntilExit([this] { detached(service<PlatformChannelService>().terminate(), "terminate"); });
        QCOMPARE(code, 0);
        QVERIFY(!m_stoppedAtExit); // left to the program's last step
        QCOMPARE(systemProxyFlag().value_or(-1), 1);
        QTRY_VERIFY_WITH_TIMEOUT(clientHelpers().isEmpty(), 5000);
    }

    // Stopped by the session (SIGTERM): the connection still goes down, also one coming up.
    void terminationSignalDisconnects_data()
    {
        QTest::addColumn<bool>("connecting");
        QTest::newRow("connected") << false;
        QTest::newRow("connecting") << true;
    }
    void terminationSignalDisconnects()
    {
        QFETCH(bool, connecting);
        startClient(true);
        quitOnTerminationSignals();
        int code = kStillRunning;
        if (connecting) {
            VpnService &vpn = service<VpnService>();
            QVERIFY(awaitTask(vpn.prepare()));
            const QString link =
                awaitTask(service<NodeService>().acquireCurrent()).value(QStringLiteral("uri")).toString();
            bool signalled = false;
            connect(&vpn, &VpnService::stateChanged, this, [&] {
                if (!signalled && vpn.state() == ProxyState::connecting) {
                    signalled = true;
                    ::raise(SIGTERM);
                }
            });
            code = runUntilExit([&] { detached(vpn.connect(link, ProxyMode::all), "connect"); });
            QVERIFY(signalled);
        } else {
            m_session.connectVpn();
            code = runUntilExit([] { ::raise(SIGTERM); });
        }
        QCOMPARE(code, 0);
        QCOMPARE(systemProxyFlag().value_or(-1), 1);
        QTRY_VERIFY_WITH_TIMEOUT(clientHelpers().isEmpty(), 5000);
    }
};

QTEST_MAIN(TestCloseEndToEnd)
#include "tst_close_end_to_end.moc"
