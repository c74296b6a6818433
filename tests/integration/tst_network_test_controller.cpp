// The network test against the stand-in back end over real HTTP, with the real VPN service in
// system-proxy mode (kv-ss-local, sysproxy on a state file of a private runtime directory) and
// the node's own port for its echo; only the ICMP echo is scripted. Downloads are paced by the
// back end to either side of each grade's threshold.
#include "await_task.h"
#include "backend_rpc.h"
#include "recording_messenger.h"
#include "system_proxy_sandbox.h"
#include "test_support.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/network_test_controller.h"
#include "controllers/node_access.h"
#include "platform/icmp_pinger.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/tool_output.h"
#include "proxy/http_proxy.h"
#include "rpc/node_proxy.h"
#include "rpc/user_proxy.h"
#include "services/node_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kDemoUser = 10001; // PRO
constexpr qint64 kNodeId = 1;       // an ordinary node the plan allows
const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kClientImage = QStringLiteral("kv-ss-local.exe");
const QString kDomesticHost = QStringLiteral("domestic.kivo.test"); // only the scripted echo sees it
const QString kNodeHost = QStringLiteral("127.0.0.1");              // what the node links name
constexpr qint64 kLost = -1;
constexpr qint64 kFails = -2;

// The ICMP echo, scripted per host: round trips in µs, kLost for no reply, kFails for an error;
// the script repeats. Unscripted hosts answer in 20 ms.
class ScriptedPinger : public IcmpPinger
{
public:
    QHash<QString, QList<qint64>> scripts;
    QHash<QString, int> calls;

    QCoro::Task<std::optional<qint64>> echo(QString host) override
    {
        const QList<qint64> script = scripts.value(host, {20000});
        const qint64 next = script.at(calls[host]++ % script.size());
        if (next == kFails)
            throw std::runtime_error("scripted failure");
        co_return next == kLost ? std::nullopt : std::optional(next);
    }
};

// Records the program's log lines while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        s_previous = m_previous;
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static bool has(const QString &start)
    {
        return std::any_of(s_lines.cbegin(), s_lines.cend(), [&](const QString &line) { return line.startsWith(start); });
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        s_lines << message;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
    QtMessageHandler m_previous;
};

QString down(int port, qint64 bytes, qint64 rate, qint64 stallAfter = -1)
{
    QString url = QStringLiteral("http://127.0.0.1:%1/__down?bytes=%2&rate=%3").arg(port).arg(bytes).arg(rate);
    if (stallAfter >= 0)
        url += QStringLiteral("&stall_after=%1").arg(stallAfter);
    return url;
}

// A paced download of about 0.4 s.
QString paced(int port, qint64 rate)
{
    return down(port, rate * 2 / 5, rate);
}

QList<int> grades(std::initializer_list<int> list)
{
    return QList<int>(list);
}

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

class TestNetworkTestController : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    BackendRpc m_remote;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<NodeService> m_nodes;
    ServiceRegistry m_registry;
    RouteDef m_testRoute;
    RouteDef m_otherRoute;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<RecordingMessenger> m_messenger;
    std::unique_ptr<AppAlertDialog> m_alerts;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<VpnService> m_vpn;
    std::shared_ptr<ScriptedPinger> m_pinger;
    QStringList m_targets;
    NetworkTestController::Timing m_timing;
    QList<int> m_states; // the test states, each change once

    int port() const { return m_remote.backend->httpPort(); }

    // A controller as the route binding makes it, with the scripted echo and the test's targets.
    NetworkTestController *makeController()
    {
        auto *controller = new NetworkTestController({
            .rpc = *m_remote.rpc,
            .vpn = *m_vpn,
            .nodes = *m_nodes,
            .api = *m_api,
            .messenger = *m_messenger,
            .alerts = *m_alerts,
            .router = *m_router,
            .icmp = m_pinger,
            .configuredTargets = [this] { return m_targets; },
            .timing = m_timing,
        });
        connect(controller, &NetworkTestController::stateChanged, this, [this, controller] {
            if (m_states.isEmpty() || m_states.last() != controller->state())
                m_states << controller->state();
        });
        return controller;
    }

    // The test screen's route: its binding registers the controller; leaving removes it.
    NetworkTestController *openScreen()
    {
        m_router->push(QStringLiteral("/network_test"));
        return m_registry.find<NetworkTestController>();
    }

    QList<qint64> clientHelpers() const
    {
        return static_cast<LinuxSystemTools &>(m_platform->tools()).helperProcesses(kClientImage);
    }

    std::optional<int> systemProxyFlag()
    {
        const QString answer = awaitTask(m_platform->shell()._runShellRet(m_platform->helpers().sysproxyQuery()));
        return ToolOutput::parseSysproxyQuery(answer).flag();
    }

    void connectUserVpn()
    {
        const NodeAccess access = awaitTask(NodeProxy(*m_remote.rpc).acquire(m_nodes->current()));
        QVERIFY(awaitTask(m_vpn->prepare()));
        QVERIFY(awaitTask(m_vpn->connect(access.uri, ProxyMode::all)));
        QTRY_COMPARE(m_vpn->state(), ProxyState::connected);
    }

    void control(const QString &name, const QJsonObject &body) { m_remote.backend->control(name, body); }

    void signIn()
    {
        const SessionGrant grant =
            awaitTask(UserProxy(*m_remote.rpc).login(QString::number(kDemoUser), QStringLiteral("kivo1234")));
        m_remote.session->setToken(grant.token, grant.id);
    }

    // The node's echo is graded and the back end has seen the second download.
    bool internationalDownloadStarted(const NetworkTestController *test)
    {
        return test->results().at(3) != 0 && m_remote.backend->requestCount(QStringLiteral("/__down")) == 2;
    }

private slots:
    void initTestCase()
    {
        m_sandbox.enter();
        QVERIFY(QFile::exists(kProxyDir + "/kv-ss-local"));
        QVERIFY(m_remote.start());
        m_platform = std::make_unique<Platform>(std::make_unique<ProcessRunner>(), ProxyFolder(kProxyDir),
                                                [](Shell &shell, const ProxyFolder &folder) {
                                                    return std::make_unique<LinuxSystemTools>(shell, folder);
                                                });
        m_remote.appInfo->updateUdid(awaitTask(UserProxy(*m_remote.rpc).udid(m_remote.appInfo->fingerprint())));
        signIn();
        m_users.reset(UserService::init(*m_remote.settings, *m_remote.rpc));
        QVERIFY(awaitTask(m_users->updatePlans()));
        m_nodes.reset(NodeService::init(*m_remote.settings, *m_users, *m_remote.rpc));

        // The test screen's binding as the route table has it, with this test's controller.
        m_testRoute = {QStringLiteral("NetworkTestPage"),
                       [this](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                           r.put(makeController(), uid);
                           return QVariantMap();
                       }};
        m_otherRoute = {QStringLiteral("WelcomePage"), {}};
        m_router = std::make_unique<Router>(m_registry, [this](const QString &name) -> const RouteDef & {
            return name == QStringLiteral("/network_test") ? m_testRoute : m_otherRoute;
        });
        m_router->replaceAll(QStringLiteral("/home"));
        m_messenger = std::make_unique<RecordingMessenger>();
        m_alerts = std::make_unique<AppAlertDialog>(*m_router);
        m_api = std::make_unique<Api>(m_registry, *m_router, *m_messenger, *m_remote.settings, *m_remote.session,
                                      Api::LogoutHooks{
                                          .vpnActive = [this] { return m_vpn && !m_vpn->isStopped(); },
                                          .disconnectVpn = [this]() -> QCoro::Task<void> { co_await m_vpn->disconnect(); },
                                          .forgetNode = [this]() -> QCoro::Task<void> {
                                              m_nodes->setCurrent(std::nullopt);
                                              co_return;
                                          },
                                      });
    }

    void init()
    {
        m_remote.backend->control(QStringLiteral("requests"), {}, "DELETE");
        const QList<Node> nodes = awaitTask(NodeProxy(*m_remote.rpc).list(true)).first().items;
        const auto node = std::find_if(nodes.begin(), nodes.end(), [](const Node &n) { return n.id == kNodeId; });
        QVERIFY(node != nodes.end());
        m_nodes->setCurrent(*node);
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<HttpProxy>(std::move(onState), *m_messenger,
                                               HttpProxy::Environment{.platform = *m_platform,
                                                                      .configuredSocksPort = [] { return 0; },
                                                                      .rulesDirectory = m_remote.dir.path()});
        };
        m_vpn = std::make_unique<VpnService>(*m_remote.settings, modes, m_nodes.get());
        m_pinger = std::make_shared<ScriptedPinger>();
        m_targets = {kDomesticHost, paced(port(), 8000000), paced(port(), 4000000)};
        m_timing = {};
        m_states.clear();
        m_messenger->shown.clear();
        m_messenger->networkNotices = 0;
    }

    void cleanup()
    {
        for (const char *method : {"nodes.acquire"})
            control(QStringLiteral("fault"), {{"method", method}, {"clear", true}});
        control(QStringLiteral("echo_delay"), {{"ms", 0}});
        control(QStringLiteral("allow_ping"), {{"node_id", kNodeId}, {"allow", true}});
        m_router->replaceAll(QStringLiteral("/home"));
        QTRY_COMPARE(m_registry.find<NetworkTestController>(), nullptr);
        if (m_vpn)
            awaitTask(m_vpn->disconnect());
        TestSupport::flushEvents();
        m_vpn.reset();
        awaitTask(m_platform->tools().killImage(kClientImage));
        QVERIFY(clientHelpers().isEmpty());
    }

    // The targets: the remote configuration's when it names all three, else all three defaults
    // of the build.
    void targets_data()
    {
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<bool>("defaults");
        QTest::newRow("three") << QStringList{"a.test", "http://b.test/1", "http://c.test/2"} << false;
        QTest::newRow("two") << QStringList{"a.test", "http://b.test/1"} << true;
        QTest::newRow("none") << QStringList{} << true;
    }
    void targets()
    {
        QFETCH(QStringList, configured);
        QFETCH(bool, defaults);
        m_targets = configured;
        NetworkTestController *test = openScreen();
        QVERIFY(test);
        const QStringList builtIn{QStringLiteral("127.0.0.1"), QStringLiteral("http://127.0.0.1:18080/__down?bytes=4194304"),
                                  QStringLiteral("http://127.0.0.1:18080/__down?bytes=20971520")};
        QCOMPARE(test->targets(), defaults ? builtIn : configured);
        // The download's file sits in a directory of its own that only this user may enter.
        const QFileInfo dir(QFileInfo(test->tempFilePath()).path());
        QCOMPARE(QFileInfo(test->tempFilePath()).fileName(), NetworkTestController::kTempFileName);
        QCOMPARE(dir.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(dir.ownerId() == ::getuid());
    }

    // One table of whole runs: paced downloads either side of each speed threshold, echo
    // delays and drops, ICMP losses and errors, a node that may not be pinged, and each way the
    // node can fail before it is connected.
    void runs_data()
    {
        QTest::addColumn<QList<qint64>>("domesticEcho");
        QTest::addColumn<QList<qint64>>("nodeEcho");
        QTest::addColumn<qint64>("domesticRate");
        QTest::addColumn<qint64>("intlRate");
        QTest::addColumn<QJsonObject>("echo");
        QTest::addColumn<bool>("allowPing");
        QTest::addColumn<QJsonObject>("acquireFault");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("notice");
        const QJsonObject noFault;
        const QList<qint64> fine{20000};
        const auto acquireAnswer = [](const char *body) {
            return QJsonObject{{"method", "nodes.acquire"}, {"status", 200}, {"body", body}, {"content_type", "application/json"}};
        };

        QTest::newRow("good everywhere")
            << fine << QList<qint64>{30000} << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << noFault << grades({3, 3, 3, 3, 3}) << 2
            << QStringList{"本地網路: 20.00ms, 0.00%", "線路狀態: 30.00ms, 0.00%", "線路連線: 成功", "國際網路: ",
                           "國際網速: "}
            << QString();
        // 250 ms; one answer in ten (90 %, not above); echoes of 900 ms (about 440 reported).
        QTest::newRow("fair everywhere")
            << QList<qint64>{250000} << QList<qint64>{30000, kLost, kLost, kLost, kLost, kLost, kLost, kLost, kLost, kLost}
            << qint64(2000000) << qint64(1000000) << QJsonObject{{"ms", 900}} << true << noFault
            << grades({2, 2, 2, 2, 2}) << 2 << QStringList{"本地網路: 250.00ms, 0.00%", "線路狀態: 30.00ms, 90.00%"}
            << QString();
        // Poor grades of measures do not end a run: every ICMP attempt fails, the node never
        // answers its echo.
        QTest::newRow("poor but passed")
            << QList<qint64>{kFails} << fine << qint64(50000) << qint64(25000) << QJsonObject{{"ms", -1}} << true
            << noFault << grades({1, 1, 3, 1, 1}) << 2
            << QStringList{"本地網路: 1000.00ms, 100.00%", "國際網路: 1000.00ms, 100.00%"} << QString();
        QTest::newRow("slow echo, some node echoes dropped")
            << QList<qint64>{995000} << fine << qint64(8000000) << qint64(4000000)
            << QJsonObject{{"ms", 0}, {"drop_every", 5}} << true << noFault << grades({1, 3, 3, 2, 3}) << 2
            << QStringList{"本地網路: 995.00ms, 0.00%", "國際網路: "} << QString();
        QTest::newRow("node not to be pinged")
            << fine << QList<qint64>{kLost} << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << false
            << noFault << grades({3, 3, 3, 3, 3}) << 2 << QStringList{"線路連線: 成功"} << QString();
        QTest::newRow("node echo lost")
            << fine << QList<qint64>{kLost} << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << noFault << grades({3, 3, 1, 0, 0}) << -3
            << QStringList{"線路狀態: 1000.00ms, 100.00%\n線路連線: 異常\n"} << QString();
        QTest::newRow("node echo slow")
            << fine << QList<qint64>{991000} << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << noFault << grades({3, 3, 1, 0, 0}) << -3 << QStringList{"線路狀態: 991.00ms, 0.00%\n線路連線: 異常\n"}
            << QString();
        QTest::newRow("acquire -403")
            << fine << fine << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << QJsonObject{{"method", "nodes.acquire"}, {"code", -403}} << grades({3, 3, 1, 0, 0}) << -3
            << QStringList{"線路連線: 失敗\n"} << NodeAccessRequest::kForbiddenText;
        QTest::newRow("acquire -404")
            << fine << fine << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << QJsonObject{{"method", "nodes.acquire"}, {"code", -404}} << grades({3, 3, 1, 0, 0}) << -3
            << QStringList{"線路連線: 失敗\n"} << NodeAccessRequest::kUnavailableText;
        QTest::newRow("acquire, other error")
            << fine << fine << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << QJsonObject{{"method", "nodes.acquire"}, {"code", -500}} << grades({3, 3, 1, 0, 0}) << -3
            << QStringList{"線路連線: 失敗\n"} << Messenger::kServiceErrorText;
        QTest::newRow("acquire dropped")
            << fine << fine << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << QJsonObject{{"method", "nodes.acquire"}, {"drop", true}} << grades({3, 3, 1, 0, 0}) << -3
            << QStringList{"線路連線: 失敗\n"} << QStringLiteral("network");
        QTest::newRow("unparsable link")
            << fine << fine << qint64(8000000) << qint64(4000000) << QJsonObject{{"ms", 0}} << true
            << acquireAnswer("{\"result\": {\"uri\": \"ssr://bm90IGEgbGluaw\", \"allowPing\": true}}")
            << grades({3, 3, 1, 0, 0}) << -3 << QStringList{"線路狀態: 解析錯誤線路連線: 異常\n"} << QString();
    }
    void runs()
    {
        QFETCH(QList<qint64>, domesticEcho);
        QFETCH(QList<qint64>, nodeEcho);
        QFETCH(qint64, domesticRate);
        QFETCH(qint64, intlRate);
        QFETCH(QJsonObject, echo);
        QFETCH(bool, allowPing);
        QFETCH(QJsonObject, acquireFault);
        QFETCH(QList<int>, expected);
        QFETCH(int, state);
        QFETCH(QStringList, lines);
        QFETCH(QString, notice);
        m_pinger->scripts = {{kDomesticHost, domesticEcho}, {kNodeHost, nodeEcho}};
        m_targets = {kDomesticHost, paced(port(), domesticRate), paced(port(), intlRate)};
        control(QStringLiteral("echo_delay"), echo);
        control(QStringLiteral("allow_ping"), {{"node_id", kNodeId}, {"allow", allowPing}});
        if (!acquireFault.isEmpty())
            control(QStringLiteral("fault"), acquireFault);
        LogCapture log;
        NetworkTestController *test = openScreen();
        QVERIFY(test);
        QCOMPARE(test->statusText(), QStringLiteral("檢測未開始"));
        QCOMPARE(test->buttonLabel(), QStringLiteral("開始檢測"));

        awaitTask(test->startTest());

        const QString text = test->logText();
        QCOMPARE(test->results(), expected);
        QCOMPARE(test->state(), state);
        QCOMPARE(test->activeStep(), -1);
        // Graded steps show their measure, the node its outcome.
        for (int step = 0; step < NetworkTestController::kSteps; ++step)
            QCOMPARE(test->details().at(step).isEmpty(), expected.at(step) == 0);
        const QString outcome = state == 2 ? QStringLiteral("成功") : text.contains(QStringLiteral("失敗")) ? QStringLiteral("失敗") : QStringLiteral("異常");
        QCOMPARE(test->details().at(2), outcome);
        QCOMPARE(m_states, (QList<int>{1, state}));
        for (const QString &line : lines)
            QVERIFY2(text.contains(line), qPrintable(text));
        QCOMPARE(m_pinger->calls.value(kDomesticHost), 10);
        const bool nodeChecked = acquireFault.isEmpty() && allowPing;
        QCOMPARE(m_pinger->calls.value(kNodeHost), nodeChecked ? 10 : 0);
        QCOMPARE(text.contains(QStringLiteral("線路連線: 成功")), state == 2);
        if (notice == QStringLiteral("network"))
            QCOMPARE(m_messenger->networkNotices, 1);
        else
            QCOMPARE(m_messenger->shown, notice.isEmpty() ? QStringList() : QStringList{notice});
        QVERIFY(LogCapture::has(QStringLiteral("network_test _ping[")) == domesticEcho.contains(kFails));
        QCOMPARE(LogCapture::has(QStringLiteral("network_test Connect error: ")), state == -3 && !text.contains("失敗"));
        QVERIFY(LogCapture::has(QStringLiteral("本地網路: ")));
        QCOMPARE(test->statusText(), state == 2 ? QStringLiteral("檢測已完成") : QStringLiteral("檢測未通過"));
        QCOMPARE(test->buttonLabel(), QStringLiteral("重新檢測"));
        // Taken down again, nothing left behind.
        QTRY_COMPARE(m_vpn->state(), ProxyState::disconnected);
        QVERIFY(clientHelpers().isEmpty());
        QCOMPARE(systemProxyFlag(), std::optional(1));
        QCOMPARE(filesIn(QFileInfo(test->tempFilePath()).path()), QStringList());
    }

    // A download that stalls is cut off by the clock: it counts what arrived until then.
    void stalledDownloadIsCutOff()
    {
        m_timing.downloadLimit = 1500ms;
        m_targets[1] = down(port(), 1000000, 0, 30000);
        control(QStringLiteral("fault"), {{"method", "nodes.acquire"}, {"code", -404}}); // ends the run there
        LogCapture log;
        NetworkTestController *test = openScreen();
        awaitTask(test->startTest());
        QCOMPARE(test->results().at(1), 1);
        static const QRegularExpression speedLine(QStringLiteral("本地網速: (\\d+)ms, ([0-9.]+)KB/s\n"));
        const QRegularExpressionMatch match = speedLine.match(test->logText());
        QVERIFY2(match.hasMatch(), qPrintable(test->logText()));
        const qint64 elapsed = match.captured(1).toLongLong();
        QVERIFY2(elapsed >= 1500 && elapsed < 4000, qPrintable(match.captured(0)));
        QCOMPARE(match.captured(2), QString::number(30000.0 / double(elapsed), 'f', 2));
        QVERIFY(LogCapture::has(QStringLiteral("network_test _download[") + m_targets[1] + "] error"));
    }

    // Cancelling while the international download stalls: the state passes through -1 (the
    // button without label, disabled) to -2 without waiting for the download's time limit;
    // slots not graded stay empty; the connection, its helper and the file are gone.
    void cancelDuringStalledDownload()
    {
        m_targets[2] = down(port(), 10000000, 0, 50000);
        NetworkTestController *test = openScreen();
        QPointer<NetworkTestController> alive(test);
        bool ended = false;
        auto running = [&]() -> QCoro::Task<void> {
            co_await test->startTest();
            ended = true;
        };
        running();
        const QString dir = QFileInfo(test->tempFilePath()).path();
        QTRY_VERIFY_WITH_TIMEOUT(internationalDownloadStarted(test), 15000);
        QCOMPARE(m_vpn->state(), ProxyState::connected);
        QCOMPARE(test->activeStep(), 4);
        QCOMPARE(test->details().at(0), QStringLiteral("20.00ms, 0.00%"));

        QElapsedTimer stopwatch;
        stopwatch.start();
        bool cancelled = false;
        auto cancelling = [&]() -> QCoro::Task<void> {
            co_await test->cancelTest();
            cancelled = true;
        };
        cancelling();
        QCOMPARE(test->state(), -1);
        QCOMPARE(test->statusText(), QStringLiteral("正在取消.."));
        QCOMPARE(test->buttonLabel(), QString());
        QTRY_VERIFY(cancelled);
        QVERIFY2(stopwatch.elapsed() < 4000, qPrintable(QString::number(stopwatch.elapsed())));
        QVERIFY(stopwatch.elapsed() >= 300);
        QVERIFY(ended);
        QCOMPARE(test->state(), -2);
        QCOMPARE(m_states, (QList<int>{1, -1, -2}));
        QCOMPARE(test->statusText(), QStringLiteral("檢測已取消"));
        QCOMPARE(test->buttonLabel(), QStringLiteral("重新檢測"));
        QCOMPARE(test->results(), grades({3, 3, 3, 3, 0}));
        QVERIFY(!test->logText().contains(QStringLiteral("國際網速")));
        QCOMPARE(filesIn(dir), QStringList());
        QTRY_COMPARE(m_vpn->state(), ProxyState::disconnected);
        QVERIFY(clientHelpers().isEmpty());
        QCOMPARE(systemProxyFlag(), std::optional(1));
        // Cancelling again, or once nothing runs, changes nothing.
        awaitTask(test->cancelTest());
        QCOMPARE(test->state(), -2);
    }

    // Connected before the test: "取消" keeps the connection (the same helper), "斷開" takes it
    // down and runs; a second start while the question is open asks nothing more.
    void connectedFirst()
    {
        connectUserVpn();
        const QList<qint64> helpers = clientHelpers();
        QCOMPARE(helpers.size(), 1);
        NetworkTestController *test = openScreen();
        QSignalSpy questions(m_router.get(), &Router::dialogOpened);

        bool ended = false;
        auto starting = [&]() -> QCoro::Task<void> {
            co_await test->startTest();
            ended = true;
        };
        starting();
        QCOMPARE(questions.size(), 1);
        const QVariantMap question = questions.first().at(2).toMap();
        QCOMPARE(question.value("title").toString(), NetworkTestController::kDisconnectTitle);
        QCOMPARE(question.value("content").toString(), NetworkTestController::kDisconnectText);
        QCOMPARE(question.value("okLabel").toString(), QStringLiteral("斷開"));
        QCOMPARE(question.value("cancelLabel").toString(), QStringLiteral("取消"));
        awaitTask(test->startTest()); // refused at once
        QCOMPARE(questions.size(), 1);

        m_alerts->press(questions.first().at(0).toInt(), false);
        QTRY_VERIFY(ended);
        QCOMPARE(m_vpn->state(), ProxyState::connected);
        QCOMPARE(clientHelpers(), helpers);
        QCOMPARE(test->state(), 0);
        QCOMPARE(test->logText(), QString());
        QCOMPARE(m_states, QList<int>());

        ended = false;
        starting();
        QCOMPARE(questions.size(), 2);
        m_alerts->press(questions.last().at(0).toInt(), true);
        QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
        QCOMPARE(test->results(), grades({3, 3, 3, 3, 3}));
        QCOMPARE(test->state(), 2);
        QTRY_COMPARE(m_vpn->state(), ProxyState::disconnected);
        QVERIFY(clientHelpers().isEmpty());
    }

    // A connection still coming up is waited for before the question: asked while it connects,
    // a disconnect would leave it up and the test's own connection would be refused.
    void connectionComingUpIsWaitedFor()
    {
        const NodeAccess access = awaitTask(NodeProxy(*m_remote.rpc).acquire(m_nodes->current()));
        QVERIFY(awaitTask(m_vpn->prepare()));
        auto connecting = m_vpn->connect(access.uri, ProxyMode::all);
        QTRY_COMPARE(m_vpn->state(), ProxyState::connecting);
        NetworkTestController *test = openScreen();
        std::optional<ProxyState> stateWhenAsked;
        const QMetaObject::Connection answering = connect(m_router.get(), &Router::dialogOpened, this, [&](int uid) {
            stateWhenAsked = m_vpn->state();
            QMetaObject::invokeMethod(this, [this, uid] { m_alerts->press(uid, true); }, Qt::QueuedConnection);
        });
        awaitTask(test->startTest());
        disconnect(answering);
        QCOMPARE(stateWhenAsked, std::optional(ProxyState::connected));
        QCOMPARE(test->results(), grades({3, 3, 3, 3, 3}));
        QCOMPARE(test->state(), 2);
        QVERIFY(awaitTask(std::move(connecting)));
        QTRY_COMPARE(m_vpn->state(), ProxyState::disconnected);
    }

    // Leaving the screen during a run waits for the cancellation; then the route and its
    // controller go.
    void leavingWaitsForTheCancellation()
    {
        m_targets[2] = down(port(), 10000000, 20000);
        NetworkTestController *test = openScreen();
        QPointer<NetworkTestController> alive(test);
        auto running = [&]() -> QCoro::Task<void> { co_await test->startTest(); };
        running();
        QTRY_VERIFY_WITH_TIMEOUT(internationalDownloadStarted(test), 15000);

        awaitTask(test->cancelTest());
        QCOMPARE(test->state(), -2);
        QTRY_COMPARE(m_vpn->state(), ProxyState::disconnected);
        QVERIFY(clientHelpers().isEmpty());
        m_router->pop();
        QTRY_VERIFY(!alive);
    }

    // An expired session during a download (the home screen's plan refresh gets -401) replaces
    // the stack with /welcome. During the domestic download the controller is removed mid-run:
    // it cancels, finishes its clean-up and only then goes. During the international one the
    // logout takes the test's connection down first. Either way nothing is left behind.
    void expiredSessionDuringRun_data()
    {
        QTest::addColumn<int>("download");
        QTest::newRow("domestic download") << 1;
        QTest::newRow("international download") << 2;
    }
    void expiredSessionDuringRun()
    {
        QFETCH(int, download);
        m_targets[download] = down(port(), 10000000, 20000);
        NetworkTestController *test = openScreen();
        QPointer<NetworkTestController> alive(test);
        const QString dir = QFileInfo(test->tempFilePath()).path();
        auto running = [&]() -> QCoro::Task<void> { co_await test->startTest(); };
        running();
        QTRY_VERIFY_WITH_TIMEOUT(m_remote.backend->requestCount(QStringLiteral("/__down")) == download, 15000);
        QCOMPARE(test->activeStep(), download == 1 ? 1 : 4);

        control(QStringLiteral("expire_session"), {{"id", kDemoUser}});
        QVERIFY(!awaitTask(m_api->sessionGuard([this] { return m_users->updatePlans(); })));
        QTRY_COMPARE(m_router->currentRoute(), QStringLiteral("/welcome"));
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 10000);
        QCOMPARE(m_registry.find<NetworkTestController>(), nullptr);
        QTRY_COMPARE(m_vpn->state(), ProxyState::disconnected);
        QVERIFY(clientHelpers().isEmpty());
        QVERIFY(!QFileInfo::exists(dir));
        QCOMPARE(systemProxyFlag(), std::optional(1));
        signIn(); // for the next row
    }
};

QTEST_GUILESS_MAIN(TestNetworkTestController)
#include "tst_network_test_controller.moc"
