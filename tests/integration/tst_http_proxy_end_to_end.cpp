// The system-proxy mode with real processes: kv-ss-local in front of a local ss-server,
// sysproxy on a GNOME desktop of the test's own, curl through the local proxy to a local origin.
#include "await_task.h"
#include "desktop_session.h"
#include "origin_server.h"
#include "recording_messenger.h"
#include "loopback_ports.h"
#include "system_proxy_sandbox.h"

#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/tool_output.h"
#include "proxy/http_proxy.h"
#include "proxy/system_proxy_recovery.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "util/messenger.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

namespace {

const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kClientImage = QStringLiteral("kv-ss-local.exe");
// Set in the environment of the child that connects and is then killed.
const char *const kChildLinkVariable = "KIVO_TEST_CONNECTED_CHILD_LINK";
const char *const kChildSettingsVariable = "KIVO_TEST_CONNECTED_CHILD_SETTINGS";
const QString kSchema = QStringLiteral("org.gnome.system.proxy");

using GsettingsSteps = QList<QStringList>;

std::unique_ptr<Platform> localPlatform()
{
    return std::make_unique<Platform>(std::make_unique<ProcessRunner>(), ProxyFolder(kProxyDir),
                                      [](Shell &shell, const ProxyFolder &folder) {
                                          return std::make_unique<LinuxSystemTools>(shell, folder);
                                      });
}



QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A node link in the ssr:// form for a plain shadowsocks server on loopback.
QString nodeLink(int serverPort, const QByteArray &password, qint64 duration = 0)
{
    QByteArray query = "/?obfsparam=&remark=" + b64("local").toLatin1();
    if (duration)
        query += "&duration=" + b64(QByteArray::number(duration)).toLatin1();
    return "ssr://" + b64("127.0.0.1:" + QByteArray::number(serverPort) + ":origin:aes-256-gcm:plain:" +
                          b64(password).toLatin1() + query);
}

// The user's setting remembered in a settings store, as the application keeps it.
UserSystemProxyStore settingsStore(SettingService &settings)
{
    return {.read = [&settings] { return settings.getString(SettingKeys::sysproxySaved); },
            .write = [&settings](const std::optional<QString> &value) {
                settings.setString(SettingKeys::sysproxySaved, value);
            }};
}

// The test's child: connects in global mode, says so, and waits to be killed.
int runConnectedChild(const QString &link, const QString &settingsDir)
{
    auto platform = localPlatform();
    const std::unique_ptr<SettingService> settings(SettingService::init(settingsDir));
    RecordingMessenger messenger;
    HttpProxy proxy([](ProxyState) {}, messenger,
                    {.platform = *platform, .configuredSocksPort = [] { return 0; }, .userProxyStore = settingsStore(*settings)});
    if (!awaitTask(proxy.prepare()) || !awaitTask(proxy.connect(link, ProxyMode::all)))
        return 1;
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("connected " + QByteArray::number(proxy.httpPort()) + "\n");
    out.flush();
    return QCoreApplication::exec();
}

} // namespace

class TestHttpProxyEndToEnd : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    std::unique_ptr<DesktopSession> m_desktop;
    QTemporaryDir m_work;
    std::unique_ptr<QProcess> m_ssServer;
    int m_serverPort = 0;
    const QByteArray m_password = "kivo-test-pw";
    std::unique_ptr<OriginServer> m_origin;
    std::unique_ptr<Platform> m_platform;
    RecordingMessenger m_messenger;
    qint64 m_now = 0;
    std::optional<QString> m_remembered;
    std::unique_ptr<HttpProxy> m_proxy;

    LinuxSystemTools &tools() { return static_cast<LinuxSystemTools &>(m_platform->tools()); }

    void build(std::chrono::milliseconds statusInterval = HttpProxy::kStatusInterval)
    {
        m_proxy = std::make_unique<HttpProxy>([](ProxyState) {}, m_messenger,
                                              HttpProxy::Environment{.platform = *m_platform,
                                                                     .configuredSocksPort = [] { return 0; },
                                                                     .rulesDirectory = m_work.path(),
                                                                     .statusInterval = statusInterval,
                                                                     .clock = [this] { return m_now; },
                                                                     .userProxyStore = {
                                                                         .read = [this] { return m_remembered; },
                                                                         .write = [this](const std::optional<QString> &v) {
                                                                             m_remembered = v;
                                                                         }}});
    }

    // Sets the user's own proxy the way the desktop's settings do.
    void setUserSetting(const GsettingsSteps &steps)
    {
        for (const QStringList &step : steps)
            m_desktop->gsettings(QStringList{"set"} + step);
    }

    ProxyState state() { return awaitTask(m_proxy->getState()); }

    ToolOutput::SysproxyStatus systemProxy()
    {
        const Command query = m_platform->helpers().sysproxyQuery();
        return ToolOutput::parseSysproxyQuery(awaitTask(m_platform->shell()._runShellRet(query)));
    }

    // curl's output, run without blocking the in-process servers.
    QByteArray curl(const QStringList &arguments)
    {
        ProcessRunner runner(10s);
        const Command command{QStringLiteral("/usr/bin/curl"), QStringList{"-s", "--max-time", "5"} + arguments};
        return awaitTask(runner.run(command)).output;
    }

    QString originUrl() const { return QStringLiteral("http://127.0.0.1:%1/hello").arg(m_origin->port()); }

    void connectGlobal(const QString &link)
    {
        QVERIFY(awaitTask(m_proxy->prepare()));
        QVERIFY2(awaitTask(m_proxy->connect(link, ProxyMode::all)), qPrintable(m_messenger.shown.join(u',')));
        QCOMPARE(state(), ProxyState::connected);
    }

    QList<qint64> clientProcesses() const
    {
        return static_cast<LinuxSystemTools &>(m_platform->tools()).helperProcesses(kClientImage);
    }

private slots:
    void initTestCase()
    {
        m_sandbox.enter();
        m_desktop = std::make_unique<DesktopSession>(QStringLiteral("GNOME"));
        QVERIFY2(m_desktop->failure().isEmpty(), qPrintable(m_desktop->failure()));
        QVERIFY(QFile::exists(kProxyDir + "/sysproxy"));
        QVERIFY(QFile::exists(kProxyDir + "/kv-ss-local"));

        do
            m_serverPort = freePort();
        while (m_serverPort == 8388);
        QFile config(m_work.filePath("server.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{\"server\":\"127.0.0.1\",\"server_port\":" + QByteArray::number(m_serverPort) +
                     ",\"password\":\"" + m_password + "\",\"method\":\"aes-256-gcm\"}");
        config.close();
        m_ssServer = std::make_unique<QProcess>();
        m_ssServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_ssServer->start("/usr/bin/ss-server", {"-c", config.fileName()});
        QVERIFY(m_ssServer->waitForStarted());
        QTRY_VERIFY(listening(m_serverPort));
        m_origin = std::make_unique<OriginServer>();
        m_platform = localPlatform();
    }

    void cleanupTestCase()
    {
        m_desktop.reset();
        if (m_ssServer) {
            m_ssServer->terminate();
            if (!m_ssServer->waitForFinished(2000))
                m_ssServer->kill();
            m_ssServer->waitForFinished(2000);
        }
    }

    void init()
    {
        m_messenger.shown.clear();
        m_now = 0;
        m_remembered.reset();
        m_desktop->gsettings({"reset-recursively", kSchema});
        build();
    }

    void cleanup()
    {
        if (m_proxy)
            awaitTask(m_proxy->disconnect());
        m_proxy.reset();
        awaitTask(m_platform->tools().killImage(kClientImage));
        QVERIFY(clientProcesses().isEmpty());
    }

    void globalThenSmartThenDisconnect()
    {
        connectGlobal(nodeLink(m_serverPort, m_password));
        const int httpPort = m_proxy->httpPort();
        const int pacPort = m_proxy->pacPort();
        const int socksPort = m_proxy->socksPort();
        auto status = systemProxy();
        QCOMPARE(status.flag(), std::optional<int>(3));
        QCOMPARE(status.server(), "127.0.0.1:" + QString::number(httpPort));
        QCOMPARE(curl({"-x", "http://127.0.0.1:" + QString::number(httpPort), originUrl()}),
                 QByteArray("hello from origin"));

        QVERIFY(awaitTask(m_proxy->setMode(ProxyMode::smart)));
        status = systemProxy();
        QCOMPARE(status.flag(), std::optional<int>(5));
        const QString pacUrl = "http://127.0.0.1:" + QString::number(pacPort) + "/gfwlist.pac";
        QCOMPARE(status.pacAddress(), pacUrl);
        QVERIFY(curl({pacUrl}).contains("SOCKS5 127.0.0.1:" + QByteArray::number(socksPort)));
        QCOMPARE(curl({"-x", "http://127.0.0.1:" + QString::number(httpPort), originUrl()}),
                 QByteArray("hello from origin"));

        QVERIFY(awaitTask(m_proxy->disconnect()));
        QCOMPARE(state(), ProxyState::disconnected);
        status = systemProxy();
        QCOMPARE(status.flag(), std::optional<int>(1));
        QCOMPARE(status.server(), QString());
        for (int port : {httpPort, pacPort, socksPort})
            QVERIFY2(!listening(port), qPrintable(QString::number(port)));
        QVERIFY(clientProcesses().isEmpty());
        QVERIFY(tools().helperProcesses("sysproxy").isEmpty());
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // Ten restarts within one status window are absorbed; the eleventh loss ends the connection.
    void clientKilledFromOutside()
    {
        connectGlobal(nodeLink(m_serverPort, m_password));
        const int socksPort = m_proxy->socksPort();
        for (int kill = 1; kill <= 11; ++kill) {
            const QList<qint64> before = clientProcesses();
            QCOMPARE(before.size(), 1);
            ::kill(pid_t(before.first()), SIGKILL);
            if (kill == 11)
                break;
            // One snapshot per check: the process list is read once for both conditions.
            QVERIFY(QTest::qWaitFor([&] {
                const QList<qint64> now = clientProcesses();
                return now.size() == 1 && now != before;
            }));
            QTRY_VERIFY(listening(socksPort));
            QCOMPARE(state(), ProxyState::connected);
            QVERIFY(m_messenger.shown.isEmpty());
        }
        QTRY_COMPARE(m_messenger.shown, QStringList{"連線斷開:1022"});
        QCOMPARE(state(), ProxyState::disconnected);
        QCOMPARE(systemProxy().flag(), std::optional<int>(1));
        QTRY_VERIFY(clientProcesses().isEmpty());
    }

    // A link valid for 3 s ends the connection at the status check, without a notice.
    void linkRunsOut()
    {
        build(50ms);
        connectGlobal(nodeLink(m_serverPort, m_password, 3));
        QTest::qWait(150);
        QCOMPARE(state(), ProxyState::connected);
        m_now += 3000;
        QTRY_COMPARE(state(), ProxyState::disconnected);
        QVERIFY(m_messenger.shown.isEmpty());
        QCOMPARE(systemProxy().flag(), std::optional<int>(1));
        QVERIFY(clientProcesses().isEmpty());
    }

    // The user's own setting, made with the desktop's settings, is back exactly after a connection.
    void userSettingBackAfterDisconnect_data()
    {
        QTest::addColumn<GsettingsSteps>("userSetting");
        QTest::addColumn<ProxyMode>("mode");
        const GsettingsSteps bypass{{kSchema, "ignore-hosts", "['localhost', '127.0.0.0/8', '::1', '*.corp.example']"}};
        QTest::newRow("manual proxy with a bypass list")
            << bypass + GsettingsSteps{{kSchema + ".http", "host", "'10.0.0.1'"}, {kSchema + ".http", "port", "3128"},
                                       {kSchema + ".https", "host", "'10.0.0.1'"}, {kSchema + ".https", "port", "3128"},
                                       {kSchema, "mode", "'manual'"}}
            << ProxyMode::all;
        QTest::newRow("HTTP proxy only")
            << bypass + GsettingsSteps{{kSchema + ".http", "host", "'10.0.0.1'"}, {kSchema + ".http", "port", "3128"},
                                       {kSchema, "mode", "'manual'"}}
            << ProxyMode::all;
        QTest::newRow("PAC address") << GsettingsSteps{{kSchema, "autoconfig-url", "'http://wpad.corp.example/proxy.pac'"},
                                                       {kSchema, "mode", "'auto'"}}
                                     << ProxyMode::smart;
        QTest::newRow("direct") << GsettingsSteps() << ProxyMode::all;
    }
    void userSettingBackAfterDisconnect()
    {
        QFETCH(GsettingsSteps, userSetting);
        QFETCH(ProxyMode, mode);
        setUserSetting(userSetting);
        const QString users = m_desktop->proxySettings();
        QVERIFY(awaitTask(m_proxy->prepare()));
        QVERIFY2(awaitTask(m_proxy->connect(nodeLink(m_serverPort, m_password), mode)),
                 qPrintable(m_messenger.shown.join(u',')));
        QVERIFY(pointsAtLocalProxy(systemProxy()));
        QVERIFY(m_remembered);
        QCOMPARE(m_desktop->value(QStringLiteral("mode")), mode == ProxyMode::all ? "'manual'" : "'auto'");

        QVERIFY(awaitTask(m_proxy->disconnect()));
        QCOMPARE(m_desktop->proxySettings(), users);
        QVERIFY(!m_remembered);
    }

    // A client killed while connected leaves the system proxy on its port; the next start puts
    // back the user's setting, which the dead run had remembered in its settings file.
    void crashedClientIsRepairedAtNextStart()
    {
        setUserSetting({{kSchema + ".http", "host", "'10.0.0.1'"}, {kSchema + ".http", "port", "3128"},
                        {kSchema, "ignore-hosts", "['*.corp.example']"}, {kSchema, "mode", "'manual'"}});
        const QString users = m_desktop->proxySettings();
        const QString settingsDir = m_work.filePath(QStringLiteral("settings"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildLinkVariable, nodeLink(m_serverPort, m_password));
        environment.insert(kChildSettingsVariable, settingsDir);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() != QProcess::Running, 10000);
        const QByteArray line = child.readLine().trimmed();
        QVERIFY2(line.startsWith("connected "), line.constData());
        const QString httpPort = QString::fromLatin1(line.mid(10));

        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));
        auto status = systemProxy();
        QCOMPARE(status.flag(), std::optional<int>(3)); // left behind
        QCOMPARE(status.server(), "127.0.0.1:" + httpPort);

        const std::unique_ptr<SettingService> settings(SettingService::init(settingsDir));
        QVERIFY(settings->getString(SettingKeys::sysproxySaved));
        QVERIFY(awaitTask(resetStaleSystemProxy(m_platform->shell(), m_platform->helpers(), settingsStore(*settings),
                                                [] { return false; })));
        QCOMPARE(m_desktop->proxySettings(), users);
        QVERIFY(!settings->getString(SettingKeys::sysproxySaved));
        // A second start finds nothing to repair.
        QVERIFY(!awaitTask(resetStaleSystemProxy(m_platform->shell(), m_platform->helpers(), settingsStore(*settings),
                                                 [] { return false; })));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const QString link = qEnvironmentVariable(kChildLinkVariable); !link.isEmpty())
        return runConnectedChild(link, qEnvironmentVariable(kChildSettingsVariable));
    TestHttpProxyEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_http_proxy_end_to_end.moc"
