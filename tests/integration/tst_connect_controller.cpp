// The connect sequence against the stand-in back end and its node, with the real VPN service in
// system-proxy mode: kv-ss-local and sysproxy (on a state file of a private runtime directory),
// curl through the local HTTP proxy to the back end's own test page.
#include "await_task.h"
#include "backend_rpc.h"
#include "loopback_ports.h"
#include "system_proxy_sandbox.h"
#include "test_support.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/connect_controller.h"
#include "controllers/node_access.h"
#include "dududur/http_client.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "proxy/http_proxy.h"
#include "proxy/server/upstream_health.h"
#include "rpc/node_proxy.h"
#include "rpc/user_proxy.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "app/api.h"
#include "util/app_info.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

namespace {
constexpr qint64 kDemoUser = 10001; // PRO
const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kClientImage = QStringLiteral("kv-ss-local.exe");

int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The stand-in's ss-server serving port, stopped while this lives; then started again with
// the same command line, so that later tests find their node.
class StoppedNode
{
public:
    explicit StoppedNode(const QString &port)
    {
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList argv = QString::fromLocal8Bit(file.readAll()).split(QChar(0), Qt::SkipEmptyParts);
            if (argv.value(0) == QStringLiteral("ss-server") && argv.value(argv.indexOf("-p") + 1) == port) {
                m_arguments = argv.mid(1);
                ::kill(pid.toInt(), SIGTERM);
            }
        }
        m_port = quint16(port.toInt());
    }
    ~StoppedNode() { restart(); }
    bool stopped() const { return !m_arguments.isEmpty() && !listening(m_port); }
    bool restart()
    {
        if (m_arguments.isEmpty() || listening(m_port))
            return true;
        auto *node = new QProcess(QCoreApplication::instance()); // lives as long as the test
        node->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        node->start(QStringLiteral("/usr/bin/ss-server"), m_arguments);
        return QTest::qWaitFor([this] { return listening(m_port); }, 5000);
    }

private:
    QStringList m_arguments;
    quint16 m_port = 0;
};
} // namespace

class TestConnectController : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    BackendRpc m_remote;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<NodeService> m_nodes;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<NoticeMessenger> m_messenger;
    std::unique_ptr<AppAlertDialog> m_alerts;
    std::unique_ptr<LoadingDialog> m_loading;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<ConnectController> m_controller;
    std::unique_ptr<QSignalSpy> m_notices;
    QList<int> m_states;     // the button's states, each change once
    QList<bool> m_trayLooks; // what the tray was told

    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : *m_notices)
            texts << args.at(0).toString();
        return texts;
    }
    QStringList noticeActions() const
    {
        QStringList labels;
        for (const QList<QVariant> &args : *m_notices)
            labels << args.at(1).toString();
        return labels;
    }

    // The node ids of the acquire calls the back end saw since the last reset of its log.
    QList<qint64> acquiredNodes()
    {
        QList<qint64> ids;
        const QJsonArray log =
            m_remote.backend->control(QStringLiteral("requests?path=/api/v2/nodes/acquire"), {}, "GET").toArray();
        for (const QJsonValue &entry : log)
            ids << entry[QLatin1String("form")][QLatin1String("node_id")].toString().toLongLong();
        return ids;
    }

    QByteArray fetchThroughProxy() { return SystemProxySandbox::fetchThroughProxy(*m_vpn, m_remote.backendUrl() + "/hello"); }

    QList<Node> firstGroup()
    {
        const QList<NodeGroup> groups = awaitTask(NodeProxy(*m_remote.rpc).list(true));
        return groups.isEmpty() ? QList<Node>{} : groups.first().items;
    }

    void tapConnected()
    {
        QVERIFY2(awaitTask(m_controller->switchVpn()), qPrintable(noticeTexts().join(u',')));
        // The modes report their state right after the step that changed it.
        QTRY_COMPARE(m_vpn->state(), ProxyState::connected);
        QCOMPARE(m_controller->state(), 2);
        QVERIFY(!m_controller->pending());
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
        const SessionGrant grant =
            awaitTask(UserProxy(*m_remote.rpc).login(QString::number(kDemoUser), QStringLiteral("kivo1234")));
        m_remote.session->setToken(grant.token, grant.id);
        m_users.reset(UserService::init(*m_remote.settings, *m_remote.rpc));
        QVERIFY(awaitTask(m_users->updatePlans()));
        m_nodes.reset(NodeService::init(*m_remote.settings, *m_users, *m_remote.rpc));

        m_router = std::make_unique<Router>(ServiceRegistry::instance());
        m_messenger = std::make_unique<NoticeMessenger>(*m_router);
        m_messenger->attachLayer();
        m_alerts = std::make_unique<AppAlertDialog>(*m_router);
        m_loading = std::make_unique<LoadingDialog>(*m_router, *m_messenger);
        m_api = std::make_unique<Api>(ServiceRegistry::instance(), *m_router, *m_messenger, *m_remote.settings, *m_remote.session,
                                      Api::LogoutHooks{});
    }

    void init()
    {
        m_remote.backend->control(QStringLiteral("requests"), {}, "DELETE");
        m_remote.client = HttpClient::create({.baseUrl = m_remote.backendUrl()});
        m_nodes->setCurrent(std::nullopt); // no node chosen
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<HttpProxy>(std::move(onState), *m_messenger,
                                               HttpProxy::Environment{.platform = *m_platform,
                                                                      .configuredSocksPort = [] { return 0; },
                                                                      .rulesDirectory = m_remote.dir.path()});
        };
        m_vpn = std::make_unique<VpnService>(*m_remote.settings, modes, m_nodes.get());
        m_states.clear();
        m_trayLooks.clear();
        ConnectController::Hooks hooks;
        hooks.trayConnected = [this](bool connected) { m_trayLooks << connected; };
        m_controller = std::make_unique<ConnectController>(
            ControllerContext{
                .rpc = *m_remote.rpc,
                .api = *m_api,
                .router = *m_router,
                .messenger = *m_messenger,
                .alerts = *m_alerts,
                .loading = *m_loading,
                .settings = *m_remote.settings,
                .session = *m_remote.session,
                .appInfo = *m_remote.appInfo,
                .users = *m_users,
                .nodes = *m_nodes,
                .vpn = *m_vpn,
            },
            std::move(hooks));
        connect(m_controller.get(), &ConnectController::stateChanged, this, [this] {
            if (m_states.isEmpty() || m_states.last() != m_controller->state())
                m_states << m_controller->state();
        });
        m_notices = std::make_unique<QSignalSpy>(m_messenger.get(), &NoticeMessenger::noticeRequested);
    }

    void cleanup()
    {
        // Not a reset: that would end the session.
        for (const char *method : {"nodes.acquire", "nodes.recommended"}) {
            m_remote.backend->control(QStringLiteral("fault"), QJsonObject{{"method", method}, {"clear", true}});
            m_remote.backend->control(QStringLiteral("latency"), QJsonObject{{"method", method}, {"ms", 0}});
        }
        if (m_vpn)
            awaitTask(m_vpn->disconnect());
        m_controller.reset();
        m_vpn.reset();
        awaitTask(m_platform->tools().killImage(kClientImage));
        QVERIFY(static_cast<LinuxSystemTools &>(m_platform->tools()).helperProcesses(kClientImage).isEmpty());
    }

    // No node chosen: the recommended one is taken, stored and connected; traffic flows through
    // the node; a second tap disconnects at once.
    void firstTapConnectsTheRecommendedNode()
    {
        const std::optional<Node> recommended = awaitTask(NodeProxy(*m_remote.rpc).recommended());
        QVERIFY(recommended && recommended->id != 0);
        QCOMPARE(m_controller->state(), 0);

        tapConnected();
        QCOMPARE(m_states, (QList<int>{1, 2}));
        QCOMPARE(m_nodes->current().id, recommended->id);
        QCOMPARE(m_remote.settings->getInt(SettingKeys::nodeId), std::optional<qint64>(recommended->id));
        QCOMPARE(acquiredNodes(), QList<qint64>{recommended->id});
        QCOMPARE(fetchThroughProxy().contains("Kivo test page"), true);
        QCOMPARE(m_trayLooks, (QList<bool>{false, true}));

        QVERIFY(awaitTask(m_controller->switchVpn()));
        QTRY_COMPARE(m_vpn->state(), ProxyState::disconnected);
        QCOMPARE(m_states.last(), 0);
        QCOMPARE(m_trayLooks.last(), false);
        QCOMPARE(noticeTexts(), QStringList{});
    }

    // A transparent mode stored by a build that had one, in a build without it: the connect
    // screen does not claim it, and the tap connects through the system proxy.
    void storedTransparentModeWithoutOne()
    {
        m_remote.settings->setInt(SettingKeys::wintunMode, 1);
        cleanup(); // the service reads the mode when it is made
        init();
        QCOMPARE(m_controller->modeLabel(), QStringLiteral("全局代理"));
        tapConnected();
        QVERIFY(fetchThroughProxy().contains("Kivo test page"));
        QCOMPARE(m_remote.settings->getInt(SettingKeys::wintunMode), std::optional<qint64>(1));
        m_remote.settings->remove(SettingKeys::wintunMode);
    }

    // Each failure ends with its notice, the VPN down, pending cleared and no helper left.
    void failedConnect_data()
    {
        QTest::addColumn<bool>("chooseNode");
        QTest::addColumn<bool>("backendDown");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("action");
        // The network notice offers the diagnosis once the client has that screen.
        const QString diagnose =
            m_router->knowsRoute(NoticeMessenger::kDiagnoseRoute) ? NoticeMessenger::kDiagnoseLabel : QString();
        QTest::newRow("acquire -403") << false << false << QJsonObject{{"method", "nodes.acquire"}, {"code", -403}}
                                      << NodeAccessRequest::kForbiddenText << QString();
        QTest::newRow("acquire -404") << false << false << QJsonObject{{"method", "nodes.acquire"}, {"code", -404}}
                                      << NodeAccessRequest::kUnavailableText << QString();
        QTest::newRow("acquire other error") << false << false
                                             << QJsonObject{{"method", "nodes.acquire"}, {"code", -500}}
                                             << Messenger::kServiceErrorText << QString();
        QTest::newRow("acquire without a link")
            << false << false
            << QJsonObject{{"method", "nodes.acquire"}, {"status", 200},
                           {"body", R"({"result": {"uri": "", "allowPing": true}})"},
                           {"content_type", "application/json"}}
            << ConnectController::kNoLinkText << QString();
        QTest::newRow("acquire connection dropped") << false << false
                                                    << QJsonObject{{"method", "nodes.acquire"}, {"drop", true}}
                                                    << Messenger::kNetworkErrorText << diagnose;
        QTest::newRow("network down, node chosen") << true << true << QJsonObject{} << Messenger::kNetworkErrorText
                                                   << diagnose;
        QTest::newRow("no recommendation")
            << false << false
            << QJsonObject{{"method", "nodes.recommended"}, {"status", 200}, {"body", R"({"result": {}})"},
                           {"content_type", "application/json"}}
            << ConnectController::kNoRecommendationText << QString();
    }
    void failedConnect()
    {
        QFETCH(bool, chooseNode);
        QFETCH(bool, backendDown);
        QFETCH(QJsonObject, fault);
        QFETCH(QString, notice);
        QFETCH(QString, action);
        if (chooseNode)
            m_nodes->setCurrent(firstGroup().value(0));
        if (!fault.isEmpty())
            m_remote.backend->control(QStringLiteral("fault"), fault);
        if (backendDown)
            m_remote.client = HttpClient::create({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort())});

        QVERIFY(!awaitTask(m_controller->switchVpn()));
        QCOMPARE(noticeTexts(), QStringList{notice});
        QCOMPARE(noticeActions(), QStringList{action});
        QCOMPARE(m_vpn->state(), ProxyState::disconnected);
        QVERIFY(!m_controller->pending());
        QCOMPARE(m_controller->state(), 0);
        QCOMPARE(m_states, (QList<int>{1, 0}));
    }

    // Another node while connected: the connection moves to it; the same node changes nothing.
    void nodeChangeWhileConnected()
    {
        tapConnected();
        const qint64 first = m_nodes->current().id;
        const QList<Node> nodes = firstGroup();
        const auto other = std::find_if(nodes.begin(), nodes.end(), [first](const Node &node) {
            return node.id != first && (node.type == 0 || node.type == 1);
        });
        QVERIFY(other != nodes.end());
        m_states.clear();

        QVERIFY(awaitTask(m_controller->updateNode(*other)));
        QTRY_COMPARE(m_vpn->state(), ProxyState::connected);
        QCOMPARE(m_nodes->current().id, other->id);
        QCOMPARE(acquiredNodes(), (QList<qint64>{first, other->id}));
        // The old connection's end is reported once the new sequence runs: no "點擊連線" between.
        QCOMPARE(m_states, (QList<int>{3, 1, 2}));
        QCOMPARE(fetchThroughProxy().contains("Kivo test page"), true);

        m_states.clear();
        QVERIFY(!awaitTask(m_controller->updateNode(*other)));
        QCOMPARE(m_vpn->state(), ProxyState::connected);
        QCOMPARE(acquiredNodes().size(), 2);
        QCOMPARE(m_states, QList<int>{});
        QCOMPARE(noticeTexts(), QStringList{});
    }

    // The node stops answering under a live connection: browsers get "502 Bad Gateway" with a
    // page that says so instead of an empty reply, and after several such requests in a row the
    // screen tells the user, with the way to another node. The connection itself stays up.
    void unresponsiveNodeIsAnnounced()
    {
        tapConnected();
        QVERIFY(fetchThroughProxy().contains("Kivo test page"));
        // The node's port passes the tunnel on to the back end's one ss-server.
        StoppedNode node(QString::number(m_remote.backend->ssPort()));
        QTRY_VERIFY(node.stopped());

        for (int i = 0; i < UpstreamHealth::kSilentAfter; ++i)
            QVERIFY(QString::fromUtf8(fetchThroughProxy()).contains(QStringLiteral("線路沒有回應")));
        QCOMPARE(noticeTexts(), QStringList{ConnectController::kNodeUnresponsiveText});
        QCOMPARE(noticeActions(), QStringList{ConnectController::kSwitchNodeLabel});
        QCOMPARE(m_notices->first().at(2).toString(), QStringLiteral("/nodes"));
        QCOMPARE(m_vpn->state(), ProxyState::connected);

        QVERIFY(node.restart());
        QVERIFY(fetchThroughProxy().contains("Kivo test page"));
    }

    // The button reads "connecting" from the tap on; a second tap meanwhile starts nothing.
    void pendingBlocksASecondTap()
    {
        m_remote.backend->control(QStringLiteral("latency"), QJsonObject{{"method", "nodes.acquire"}, {"ms", 400}});
        bool firstDone = false;
        bool firstResult = false;
        // Named: the coroutine reads its captures from the lambda object.
        auto tapFirst = [&]() -> QCoro::Task<void> {
            auto tapping = m_controller->switchVpn();
            firstResult = co_await std::move(tapping);
            firstDone = true;
        };
        auto first = tapFirst();
        QVERIFY(m_controller->pending());
        QCOMPARE(m_controller->state(), 1);
        QCOMPARE(m_vpn->state(), ProxyState::disconnected);

        QVERIFY(!awaitTask(m_controller->switchVpn()));
        QVERIFY(m_controller->pending());
        QTRY_VERIFY_WITH_TIMEOUT(firstDone, 10000);
        QVERIFY(firstResult);
        QTRY_COMPARE(m_vpn->state(), ProxyState::connected);
        QCOMPARE(acquiredNodes().size(), 1);
        QCOMPARE(m_states, (QList<int>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestConnectController)
#include "tst_connect_controller.moc"
