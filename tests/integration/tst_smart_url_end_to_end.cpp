// Custom rules over the real system-proxy mode: kv-ss-local to the stand-in back end's node,
// sysproxy on a state file of a private runtime directory, the PAC file fetched from the
// address the system proxy names and run as a browser runs it.
#include "await_task.h"
#include "backend_rpc.h"
#include "pac_script.h"
#include "recording_messenger.h"
#include "system_proxy_sandbox.h"

#include "controllers/smart_url_controller.h"
#include "controllers/smart_url_edit_controller.h"
#include "models/smart_url.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/tool_output.h"
#include "proxy/http_proxy.h"
#include "rpc/node_proxy.h"
#include "rpc/user_proxy.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/setting_keys.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QtTest>
#include <memory>

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kClientImage = QStringLiteral("kv-ss-local.exe");
} // namespace

class TestSmartUrlEndToEnd : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    BackendRpc m_remote;
    std::unique_ptr<Platform> m_platform;
    RecordingMessenger m_messenger;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<SmartUrlController> m_rules;
    int m_left = 0;

    SettingService &store() { return *m_remote.settings; }

    ToolOutput::SysproxyStatus systemProxy()
    {
        const Command query = m_platform->helpers().sysproxyQuery();
        return ToolOutput::parseSysproxyQuery(awaitTask(m_platform->shell()._runShellRet(query)));
    }

    QList<qint64> clientProcesses() const
    {
        return static_cast<LinuxSystemTools &>(m_platform->tools()).helperProcesses(kClientImage);
    }

    // The PAC file at the address the system proxy names, as a browser fetches it.
    QString servedScript()
    {
        const ToolOutput::SysproxyStatus status = systemProxy();
        if (status.flag() != std::optional<int>(5))
            return QStringLiteral("system proxy not on a PAC file");
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(status.pacAddress())));
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
        const QString script = finished ? QString::fromUtf8(reply->readAll()) : QStringLiteral("no answer");
        delete reply;
        return script;
    }

    QString socksAnswer() const
    {
        return QStringLiteral("SOCKS5 127.0.0.1:%1; SOCKS 127.0.0.1:%1").arg(m_vpn->socksPort());
    }

    // Saves through the editor as the screen does: the strategy chosen, then the domain.
    void save(int strategy, const QString &domain, const QVariantMap &args = {})
    {
        SmartUrlEditController editor({m_rules.get(), m_messenger, [this] { ++m_left; }}, args);
        m_rules->setEditingStrategy(strategy);
        QVERIFY(awaitTask(editor.save(domain)));
    }

    void connectVpn(ProxyMode mode)
    {
        store().setInt(SettingKeys::proxyMode, mode == ProxyMode::smart ? 1 : 0);
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<HttpProxy>(std::move(onState), m_messenger,
                                               HttpProxy::Environment{
                                                   .platform = *m_platform,
                                                   .configuredSocksPort = [] { return 0; },
                                                   .rulesDirectory = store().directory(),
                                               });
        };
        m_vpn = std::make_unique<VpnService>(store(), modes, nullptr);
        m_rules = std::make_unique<SmartUrlController>(SmartUrlController::Deps{store().directory(), *m_vpn});
        m_rules->load();

        const QList<NodeGroup> groups = awaitTask(NodeProxy(*m_remote.rpc).list(true));
        QVERIFY(!groups.isEmpty());
        const QList<Node> &nodes = groups.first().items;
        const auto plain = std::find_if(nodes.begin(), nodes.end(), [](const Node &n) { return n.type <= 1; });
        QVERIFY(plain != nodes.end());
        const NodeAccess access = awaitTask(NodeProxy(*m_remote.rpc).acquire(*plain));
        QVERIFY(awaitTask(m_vpn->prepare()));
        QVERIFY2(awaitTask(m_vpn->connect(access.uri, mode)), qPrintable(m_messenger.shown.join(u',')));
        QTRY_VERIFY(m_vpn->isConnected());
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
    }

    void init()
    {
        for (const int strategy : {SmartUrl::kDirect, SmartUrl::kProxy})
            QFile::remove(QStringLiteral("%1/user_gfw_%2.txt").arg(store().directory()).arg(strategy));
        m_messenger.shown.clear();
        m_left = 0;
    }

    void cleanup()
    {
        m_rules.reset();
        if (m_vpn)
            awaitTask(m_vpn->disconnect());
        m_vpn.reset();
        awaitTask(m_platform->tools().killImage(kClientImage));
        QVERIFY(clientProcesses().isEmpty());
    }

    // Each save and deletion changes what a browser is told at once, without a reconnection.
    void editsReachTheBrowser()
    {
        connectVpn(ProxyMode::smart);
        const QList<qint64> client = clientProcesses();
        QCOMPARE(client.size(), 1);
        QCOMPARE(findProxyForHost(servedScript(), "video.example.com"), QStringLiteral("DIRECT"));

        save(SmartUrl::kProxy, "video.example.com");
        const QString script = servedScript();
        QVERIFY2(script.contains("\"video.example.com\","), qPrintable(script.left(400)));
        QCOMPARE(findProxyForHost(script, "video.example.com"), socksAnswer());
        QCOMPARE(findProxyForHost(script, "cdn.video.example.com"), socksAnswer());

        // A direct rule wins over the built-in list.
        QCOMPARE(findProxyForHost(script, "www.google.com"), socksAnswer());
        save(SmartUrl::kDirect, "google.com");
        QCOMPARE(findProxyForHost(servedScript(), "www.google.com"), QStringLiteral("DIRECT"));

        // The proxy rule turned direct.
        QCOMPARE(m_rules->rules().at(1).domain, QStringLiteral("video.example.com"));
        save(SmartUrl::kDirect, "video.example.com", {{"index", 1}});
        QCOMPARE(findProxyForHost(servedScript(), "video.example.com"), QStringLiteral("DIRECT"));

        m_rules->startSelection(0);
        awaitTask(m_rules->deleteSelected());
        QCOMPARE(findProxyForHost(servedScript(), "www.google.com"), socksAnswer());

        QCOMPARE(m_left, 3);
        QCOMPARE(clientProcesses(), client);
        QVERIFY(m_vpn->isConnected());
        QCOMPARE(m_vpn->activeProxyMode(), ProxyMode::smart);
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // In global mode a save changes the files only: the system proxy stays on the HTTP proxy.
    void globalModeLeftAlone()
    {
        connectVpn(ProxyMode::all);
        const QList<qint64> client = clientProcesses();
        const ToolOutput::SysproxyStatus before = systemProxy();
        QCOMPARE(before.flag(), std::optional<int>(3));
        save(SmartUrl::kProxy, "video.example.com");
        QCOMPARE(m_left, 1);
        const ToolOutput::SysproxyStatus after = systemProxy();
        QCOMPARE(after.flag(), std::optional<int>(3));
        QCOMPARE(after.server(), before.server());
        QCOMPARE(clientProcesses(), client);
        QCOMPARE(m_vpn->activeProxyMode(), ProxyMode::all);
        QVERIFY(m_vpn->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestSmartUrlEndToEnd)
#include "tst_smart_url_end_to_end.moc"
