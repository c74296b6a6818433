// The settings and SOCKS port controllers over the real system-proxy mode: kv-ss-local to the
// stand-in back end's node, sysproxy on a state file of a private runtime directory, curl
// through the local proxies to the back end's test page. The sharing with the local network
// runs again in the namespace test bed (netns.lan_sharing), whose "world" is the other machine.
#include "await_task.h"
#include "backend_rpc.h"
#include "loopback_ports.h"
#include "recording_messenger.h"
#include "test_mode.h"
#include "system_proxy_sandbox.h"

#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/settings_controller.h"
#include "controllers/socks_port_controller.h"
#include "platform/lan_address.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/tool_output.h"
#include "proxy/http_proxy.h"
#include "rpc/node_proxy.h"
#include "rpc/user_proxy.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/net.h"
#include "util/setting_keys.h"

#include <QTcpServer>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kDemoUser = 10001; // PRO
const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kClientImage = QStringLiteral("kv-ss-local.exe");
using Stored = std::optional<qint64>;
} // namespace

class TestSettingsController : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    BackendRpc m_remote;
    std::unique_ptr<Platform> m_platform;
    RecordingMessenger m_messenger;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<AppAlertDialog> m_alerts;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<SettingsController> m_settings;
    QStringList m_modeLog; // what a scripted transparent mode was asked
    int m_left = 0;        // how often the SOCKS port screen left

    SettingService &store() { return *m_remote.settings; }

    // The VPN service over the real system-proxy mode, with a scripted transparent mode or none.
    void makeVpn(bool withTransparentMode)
    {
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            SettingService *settings = m_remote.settings.get();
            return std::make_unique<HttpProxy>(
                std::move(onState), m_messenger,
                HttpProxy::Environment{
                    .platform = *m_platform,
                    .configuredSocksPort = [settings] { return int(settings->getInt(SettingKeys::socksPort).value_or(0)); },
                    .rulesDirectory = m_remote.dir.path(),
                    .shareWithLan = [settings] { return settings->getInt(SettingKeys::allowLan).value_or(0) == 1; },
                });
        };
        if (withTransparentMode) {
            modes.makeWintunProxy = [this](Proxy::StateCallback onState, VpnService &) {
                return std::make_unique<TestMode>("wintun", std::move(onState), m_messenger, m_modeLog);
            };
        }
        m_vpn = std::make_unique<VpnService>(store(), modes, nullptr);
    }

    void makeController(const QString &lanAddress = {})
    {
        m_settings = std::make_unique<SettingsController>(SettingsController::Deps{
            .settings = store(),
            .vpn = *m_vpn,
            .alerts = *m_alerts,
            .connectController = [] { return nullptr; },
            .lanAddress = [lanAddress] { return lanAddress; },
        });
        m_settings->onInit();
    }

    std::unique_ptr<SocksPortController> makePortScreen()
    {
        return std::make_unique<SocksPortController>(SocksPortController::Deps{
            .settings = m_settings.get(),
            .vpn = *m_vpn,
            .messenger = m_messenger,
            .leave = [this] { ++m_left; },
            .portFree =
                [](int port, bool) { return Net::canListen(QHostAddress(QHostAddress::LocalHost), quint16(port)); },
        });
    }

    // Connects the VPN in the stored proxy mode with a fresh link of a plain node.
    void connectVpn()
    {
        const QList<NodeGroup> groups = awaitTask(NodeProxy(*m_remote.rpc).list(true));
        QVERIFY(!groups.isEmpty());
        const QList<Node> &nodes = groups.first().items;
        const auto plain = std::find_if(nodes.begin(), nodes.end(), [](const Node &n) { return n.type <= 1; });
        QVERIFY(plain != nodes.end());
        const NodeAccess access = awaitTask(NodeProxy(*m_remote.rpc).acquire(*plain));
        QVERIFY(awaitTask(m_vpn->prepare()));
        const ProxyMode mode = m_settings && m_settings->smartMode() ? ProxyMode::smart : ProxyMode::all;
        QVERIFY2(awaitTask(m_vpn->connect(access.uri, mode)), qPrintable(m_messenger.shown.join(u',')));
        QTRY_VERIFY(m_vpn->isConnected());
    }

    ToolOutput::SysproxyStatus systemProxy()
    {
        const Command query = m_platform->helpers().sysproxyQuery();
        return ToolOutput::parseSysproxyQuery(awaitTask(m_platform->shell()._runShellRet(query)));
    }

    QList<qint64> clientProcesses() const
    {
        return static_cast<LinuxSystemTools &>(m_platform->tools()).helperProcesses(kClientImage);
    }

    // What curl gets for url, run in this network namespace or in another one (the pid of a
    // process in it) with the options given.
    static CommandResult curl(QStringList options, const QString &url, const QByteArray &namespacePid = {})
    {
        ProcessRunner runner(10s);
        options = QStringList{QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("5"),
                              QStringLiteral("--noproxy"), QString()} +
                  options + QStringList{url};
        const Command command =
            namespacePid.isEmpty()
                ? Command{QStringLiteral("/usr/bin/curl"), options}
                : Command{QStringLiteral("/usr/bin/nsenter"),
                          QStringList{QStringLiteral("-t"), QString::fromLatin1(namespacePid), QStringLiteral("-n"),
                                      QStringLiteral("/usr/bin/curl")} +
                              options};
        return awaitTask(runner.run(command));
    }

    QString testPage() const { return m_remote.backendUrl() + QStringLiteral("/hello"); }

    // What curl receives from the back end's test page through the SOCKS port.
    QByteArray fetchThroughSocks(int port)
    {
        return curl({QStringLiteral("--socks5-hostname"), QStringLiteral("127.0.0.1:%1").arg(port)}, testPage()).output;
    }

    // Runs a task that asks the transparent-mode question, answers it (true OK, false cancel,
    // none dismiss) and returns the task's result and the dialog's properties.
    std::pair<bool, QVariantMap> answerWintunQuestion(bool on, std::optional<bool> answer)
    {
        QSignalSpy opened(m_router.get(), &Router::dialogOpened);
        auto task = m_settings->setWintunMode(on);
        if (opened.isEmpty())
            return {awaitTask(std::move(task)), {}};
        const int uid = opened.first().at(0).toInt();
        if (answer)
            m_alerts->press(uid, *answer);
        else
            m_alerts->dismiss(uid);
        return {awaitTask(std::move(task)), opened.first().at(2).toMap()};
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
        m_router = std::make_unique<Router>(ServiceRegistry::instance());
        m_alerts = std::make_unique<AppAlertDialog>(*m_router);
    }

    void init()
    {
        for (const auto key : {SettingKeys::proxyMode, SettingKeys::wintunMode, SettingKeys::socksPort,
                               SettingKeys::websiteNav, SettingKeys::allowLan})
            store().remove(key);
        m_messenger.shown.clear();
        m_modeLog.clear();
        m_left = 0;
        makeVpn(false);
        makeController();
    }

    void cleanup()
    {
        if (m_vpn)
            awaitTask(m_vpn->disconnect());
        m_settings.reset();
        m_vpn.reset();
        awaitTask(m_platform->tools().killImage(kClientImage));
        QVERIFY(clientProcesses().isEmpty());
    }

    void loading_data()
    {
        QTest::addColumn<Stored>("websiteNav");
        QTest::addColumn<Stored>("proxyMode");
        QTest::addColumn<Stored>("socksPort");
        QTest::addColumn<bool>("navigation");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<int>("port");
        QTest::newRow("fresh installation") << Stored() << Stored() << Stored() << true << false << 0;
        QTest::newRow("navigation off, smart, port") << Stored(0) << Stored(1) << Stored(1080) << false << true << 1080;
        QTest::newRow("navigation on, global, automatic") << Stored(1) << Stored(0) << Stored(0) << true << false << 0;
        QTest::newRow("unknown mode, negative port") << Stored(1) << Stored(7) << Stored(-1) << true << false << 0;
    }
    void loading()
    {
        QFETCH(Stored, websiteNav);
        QFETCH(Stored, proxyMode);
        QFETCH(Stored, socksPort);
        store().setInt(SettingKeys::websiteNav, websiteNav);
        store().setInt(SettingKeys::proxyMode, proxyMode);
        store().setInt(SettingKeys::socksPort, socksPort);
        makeController();
        QTEST(m_settings->websiteNav(), "navigation");
        QTEST(m_settings->smartMode(), "smart");
        QTEST(m_settings->socksPort(), "port");
        QVERIFY(!m_settings->wintunMode());
        QVERIFY(!m_settings->connected());
        QCOMPARE(m_settings->portInUse(), 0);
    }

    // Each switch is written through at once.
    void simpleSwitchesAreStored()
    {
        QSignalSpy navigation(m_settings.get(), &SettingsController::websiteNavChanged);
        m_settings->setWebsiteNav(false);
        QCOMPARE(store().getInt(SettingKeys::websiteNav), Stored(0));
        m_settings->setWebsiteNav(true);
        QCOMPARE(store().getInt(SettingKeys::websiteNav), Stored(1));
        QCOMPARE(navigation.size(), 2);

        awaitTask(m_settings->setProxyMode());
        QVERIFY(m_settings->smartMode());
        QCOMPARE(store().getInt(SettingKeys::proxyMode), Stored(1));
        QCOMPARE(m_vpn->activeProxyMode(), ProxyMode::smart);
        awaitTask(m_settings->setProxyMode());
        QCOMPARE(store().getInt(SettingKeys::proxyMode), Stored(0));
        QCOMPARE(m_vpn->activeProxyMode(), ProxyMode::all);
    }

    // Smart and global switch the live connection without a reconnection: same kv-ss-local,
    // the system proxy on the PAC file (flag 5) or the HTTP proxy (flag 3).
    void liveModeSwitch()
    {
        connectVpn();
        const QList<qint64> client = clientProcesses();
        QCOMPARE(client.size(), 1);
        QCOMPARE(systemProxy().flag(), std::optional<int>(3));

        awaitTask(m_settings->setProxyMode());
        QCOMPARE(systemProxy().flag(), std::optional<int>(5));
        QVERIFY(systemProxy().pacAddress().endsWith(QStringLiteral("/gfwlist.pac")));
        awaitTask(m_settings->setProxyMode());
        QCOMPARE(systemProxy().flag(), std::optional<int>(3));
        QCOMPARE(clientProcesses(), client);
        QVERIFY(m_vpn->isConnected());
        QVERIFY(SystemProxySandbox::fetchThroughProxy(*m_vpn, m_remote.backendUrl() + "/hello").contains("Kivo test page"));
    }

    // Quick taps while connected: each toggles from what the screen shows, and the system proxy
    // ends in the last mode, pointing at a server that runs.
    void quickTapsEndInTheLastMode_data()
    {
        QTest::addColumn<int>("taps");
        QTest::newRow("two") << 2;
        QTest::newRow("three") << 3;
    }
    void quickTapsEndInTheLastMode()
    {
        QFETCH(int, taps);
        connectVpn();
        const int httpPort = m_vpn->httpPort();
        std::vector<QCoro::Task<>> running;
        for (int i = 0; i < taps; ++i)
            running.push_back(m_settings->setProxyMode());
        for (auto &task : running)
            awaitTask(std::move(task));
        const bool smart = taps % 2 == 1;
        QCOMPARE(m_settings->smartMode(), smart);
        QCOMPARE(store().getInt(SettingKeys::proxyMode), Stored(smart ? 1 : 0));
        const ToolOutput::SysproxyStatus status = systemProxy();
        QCOMPARE(status.flag(), std::optional<int>(smart ? 5 : 3));
        if (smart) {
            const QUrl pac(status.pacAddress());
            QVERIFY2(listening(quint16(pac.port())), qPrintable(status.pacAddress()));
        } else {
            QCOMPARE(status.server(), QStringLiteral("127.0.0.1:%1").arg(httpPort));
        }
        QVERIFY(m_vpn->isConnected());
    }

    // Without a transparent mode the row is off and cannot be turned on; a stored 1 left by a
    // build that had one still connects through the system proxy.
    void noTransparentMode()
    {
        store().setInt(SettingKeys::wintunMode, 1);
        makeVpn(false);
        makeController();
        QVERIFY(!m_settings->wintunAvailable());
        QVERIFY(!m_settings->wintunMode());
        const auto [turnedOn, dialog] = answerWintunQuestion(true, true);
        QVERIFY(!turnedOn);
        QVERIFY(dialog.isEmpty()); // nothing asked
        QCOMPARE(store().getInt(SettingKeys::wintunMode), Stored(1));

        connectVpn();
        QVERIFY(!m_vpn->wintunActive());
        QVERIFY(SystemProxySandbox::fetchThroughProxy(*m_vpn, m_remote.backendUrl() + "/hello").contains("Kivo test page"));
        // Smart and global still switch.
        awaitTask(m_settings->setProxyMode());
        QCOMPARE(systemProxy().flag(), std::optional<int>(5));
    }

    // Turning the transparent mode on asks first; declining or dismissing changes nothing.
    void transparentModeQuestion_data()
    {
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<bool>("on");
        QTest::newRow("OK") << std::optional<bool>(true) << true;
        QTest::newRow("cancel") << std::optional<bool>(false) << false;
        QTest::newRow("dismissed") << std::optional<bool>() << false;
    }
    void transparentModeQuestion()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(bool, on);
        makeVpn(true);
        makeController();
        QVERIFY(m_settings->wintunAvailable());
        QSignalSpy changed(m_settings.get(), &SettingsController::wintunModeChanged);
        const auto [result, dialog] = answerWintunQuestion(true, answer);
        QCOMPARE(dialog.value("title").toString(), QStringLiteral("開啟此實驗性功能？"));
        QCOMPARE(dialog.value("content").toString(),
                 QStringLiteral("開啟此功能可能會影響應用的穩定性，如遇到問題，可嘗試關閉此功能"));
        QCOMPARE(dialog.value("okLabel").toString(), QStringLiteral("確定"));
        QCOMPARE(dialog.value("cancelLabel").toString(), QStringLiteral("取消"));
        QCOMPARE(result, on);
        QCOMPARE(m_settings->wintunMode(), on);
        QCOMPARE(changed.size(), on ? 1 : 0);
        QCOMPARE(m_vpn->wintunActive(), on);
        QCOMPARE(store().getInt(SettingKeys::wintunMode), on ? Stored(1) : Stored());
    }

    // While the transparent mode is on, smart and global do not react; turning it off asks
    // nothing and brings back the mode set before.
    void transparentModeHoldsTheProxyMode()
    {
        store().setInt(SettingKeys::proxyMode, 1);
        store().setInt(SettingKeys::wintunMode, 1);
        makeVpn(true);
        makeController();
        QVERIFY(m_settings->wintunMode());
        QVERIFY(m_vpn->wintunActive());
        awaitTask(m_settings->setProxyMode());
        QVERIFY(m_settings->smartMode());
        QCOMPARE(store().getInt(SettingKeys::proxyMode), Stored(1));

        const auto [turnedOff, dialog] = answerWintunQuestion(false, std::nullopt);
        QVERIFY(turnedOff);
        QVERIFY(dialog.isEmpty());
        QVERIFY(!m_settings->wintunMode());
        QVERIFY(!m_vpn->wintunActive());
        QCOMPARE(store().getInt(SettingKeys::wintunMode), Stored(0));
        QVERIFY(m_settings->smartMode());
        QCOMPARE(m_vpn->activeProxyMode(), ProxyMode::smart);
        awaitTask(m_settings->setProxyMode());
        QVERIFY(!m_settings->smartMode());
    }

    // Saving the SOCKS port on a live connection. A port is "held" by a listener of the test;
    // "own" is the running connection's automatic port; "free" a port nothing holds.
    void savePort_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("reconnected");
        const QString invalid = SocksPortController::kInvalidText;
        const QString range = SocksPortController::kRangeText;
        QTest::newRow("free custom port") << 0 << false << "free" << "" << true;
        QTest::newRow("the connection's own port") << 0 << false << "own" << "" << true;
        QTest::newRow("custom back to automatic") << -1 << true << "" << "" << true;
        QTest::newRow("the stored port again") << -1 << false << "stored" << "" << false;
        QTest::newRow("automatic again") << 0 << true << "" << "" << false;
        QTest::newRow("held by another program") << 0 << false << "held" << invalid << false;
        QTest::newRow("letters") << 0 << false << "12a" << invalid << false;
        QTest::newRow("empty") << 0 << false << "" << invalid << false;
        QTest::newRow("below the range") << 0 << false << "1023" << range << false;
    }
    void savePort()
    {
        QFETCH(int, stored);
        QFETCH(bool, automatic);
        QFETCH(QString, text);
        QFETCH(QString, notice);
        QFETCH(bool, reconnected);
        QTcpServer held;
        QVERIFY(held.listen(QHostAddress::LocalHost));
        const int free = freePort();
        const int storedPort = stored < 0 ? freePort() : stored;
        store().setInt(SettingKeys::socksPort, storedPort);
        makeController();
        connectVpn();
        const int own = m_vpn->socksPort();
        QCOMPARE(m_settings->portInUse(), own); // the port in use, also when chosen automatically
        const QList<qint64> client = clientProcesses();

        auto screen = makePortScreen();
        QCOMPARE(screen->automatic(), storedPort == 0);
        QCOMPARE(screen->portText(), storedPort == 0 ? QString() : QString::number(storedPort));
        screen->setAutomatic(automatic);
        const QHash<QString, int> ports{{"free", free}, {"own", own}, {"stored", storedPort}, {"held", held.serverPort()}};
        if (!automatic)
            screen->setPortText(ports.contains(text) ? QString::number(ports.value(text)) : text);
        const int expected = automatic ? 0 : ports.value(text, storedPort);

        QCOMPARE(awaitTask(screen->save()), notice.isEmpty());
        QCOMPARE(m_messenger.shown, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(m_left, notice.isEmpty() ? 1 : 0);
        QVERIFY(!screen->busy());
        const int now = notice.isEmpty() ? expected : storedPort;
        QCOMPARE(m_settings->socksPort(), now);
        QCOMPARE(store().getInt(SettingKeys::socksPort), Stored(now));
        QTRY_VERIFY(m_vpn->isConnected());
        QCOMPARE(clientProcesses() != client, reconnected);
        if (reconnected && expected != 0)
            QCOMPARE(m_settings->portInUse(), expected);
        QVERIFY(fetchThroughSocks(m_settings->portInUse()).contains("Kivo test page"));
    }

    // A custom port while connected: other programs reach the node through it.
    void customPortCarriesTraffic()
    {
        connectVpn();
        auto screen = makePortScreen();
        int port = 23456;
        if (!Net::canListen(QHostAddress(QHostAddress::LocalHost), quint16(port)))
            port = freePort();
        screen->setAutomatic(false);
        screen->setPortText(QString::number(port));
        // A second press during the reconnection is ignored.
        auto first = screen->save();
        QVERIFY(screen->busy());
        QVERIFY(!awaitTask(screen->save()));
        QVERIFY(awaitTask(std::move(first)));
        QCOMPARE(m_left, 1);
        QTRY_VERIFY(m_vpn->isConnected());
        QCOMPARE(m_settings->portInUse(), port);
        QVERIFY(fetchThroughSocks(port).contains("Kivo test page"));
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // Saving while disconnected stores the port for the next connect.
    void portWhileDisconnected()
    {
        auto screen = makePortScreen();
        const int port = freePort();
        screen->setAutomatic(false);
        screen->setPortText(QStringLiteral(" %1 ").arg(port));
        QVERIFY(awaitTask(screen->save()));
        QCOMPARE(store().getInt(SettingKeys::socksPort), Stored(port));
        QVERIFY(m_vpn->isStopped());
        QCOMPARE(m_settings->portInUse(), 0);
        connectVpn();
        QCOMPARE(m_settings->portInUse(), port);
    }

    // Shared, another machine of the network reaches the HTTP proxy, the SOCKS port and the PAC
    // file at this computer's address, and the PAC file names that address; not shared, each is
    // refused. This computer itself is served either way.
    void lanSharing_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void lanSharing()
    {
        const QByteArray world = qgetenv("KIVO_NETNS_WORLD");
        if (world.isEmpty())
            QSKIP("needs the namespace test bed (netns.lan_sharing)");
        QFETCH(bool, shared);
        const QString lan = lanAddress();
        QCOMPARE(lan, QStringLiteral("10.87.0.2")); // the bed's client address
        makeController(lan);
        m_settings->setAllowLan(true); // and off again for "off"
        m_settings->setAllowLan(shared);
        QCOMPARE(store().getInt(SettingKeys::allowLan), Stored(shared ? 1 : 0));
        awaitTask(m_settings->setProxyMode()); // smart: the PAC server runs too
        QCOMPARE(m_settings->lanEndpoint(), shared ? lan : QString());
        connectVpn();
        const int httpPort = m_vpn->httpPort();
        const int socksPort = m_vpn->socksPort();
        const QUrl pac(systemProxy().pacAddress());
        QCOMPARE(m_settings->lanEndpoint(), shared ? QStringLiteral("%1:%2").arg(lan).arg(httpPort) : QString());

        constexpr int kRefused = 7; // curl: could not connect
        const CommandResult viaHttp =
            curl({QStringLiteral("-x"), QStringLiteral("http://%1:%2").arg(lan).arg(httpPort)}, testPage(), world);
        const CommandResult viaSocks =
            curl({QStringLiteral("--socks5-hostname"), QStringLiteral("%1:%2").arg(lan).arg(socksPort)}, testPage(), world);
        const CommandResult pacFile =
            curl({}, QStringLiteral("http://%1:%2%3").arg(lan).arg(pac.port()).arg(pac.path()), world);
        if (shared) {
            QVERIFY(viaHttp.output.contains("Kivo test page"));
            QVERIFY(viaSocks.output.contains("Kivo test page"));
            QVERIFY2(pacFile.output.contains(QStringLiteral("SOCKS5 %1:%2").arg(lan).arg(socksPort).toUtf8()),
                     pacFile.output.left(300).constData());
        } else {
            QCOMPARE(viaHttp.exitCode, kRefused);
            QCOMPARE(viaSocks.exitCode, kRefused);
            QCOMPARE(pacFile.exitCode, kRefused);
        }
        QVERIFY(SystemProxySandbox::fetchThroughProxy(*m_vpn, testPage()).contains("Kivo test page"));
        QVERIFY(fetchThroughSocks(socksPort).contains("Kivo test page"));
        const QByteArray localPac = curl({}, pac.toString()).output;
        QVERIFY(localPac.contains(QStringLiteral("SOCKS5 127.0.0.1:%1").arg(socksPort).toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestSettingsController)
#include "tst_settings_controller.moc"
