// The transparent mode for real on Linux, inside the kivo-netns test bed: WintunProxy on the Linux
// system tools with the helpers of build/proxy (kv-netcfg making every change), a node (ss-server)
// in the world namespace, and the bed's origins and resolvers. Skipped outside the bed.
#include "await_task.h"
#include "recording_messenger.h"
#include "rpc_client_stack.h"
#include "system_proxy_sandbox.h"
#include "test_support.h"

#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "platform/tool_output.h"
#include "proxy/http_proxy.h"
#include "proxy/route_ledger.h"
#include "proxy/stale_tunnel.h"
#include "proxy/wintun_proxy.h"
#include "rpc/node_proxy.h"
#include "rpc/user_proxy.h"
#include "services/ping_service.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/setting_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <csignal>

namespace {

const QString kBuiltHelpers = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kNode = QStringLiteral("198.18.0.10");
const int kNodePort = 8389;
const QByteArray kPassword = "kivo-netns-tunnel";
const QString kMethod = QStringLiteral("aes-256-gcm");

QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// durationS 0: a link without a validity period.
QString nodeLink(qint64 durationS = 0)
{
    const QByteArray main = kNode.toLatin1() + ':' + QByteArray::number(kNodePort) + ":origin:" + kMethod.toLatin1() +
                            ":plain:" + b64(kPassword).toLatin1();
    QByteArray query = "/?obfsparam=&remark=" + b64("bed").toLatin1();
    if (durationS)
        query += "&duration=" + b64(QByteArray::number(durationS)).toLatin1();
    return "ssr://" + b64(main + query);
}

struct Run
{
    int code = -1;
    QString out;
};

Run run(const QString &program, const QStringList &arguments, int timeoutMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput())};
}

// What the disconnect must give back exactly.
QString tables()
{
    return run("ip", {"-4", "route"}).out + run("ip", {"-6", "route"}).out + run("ip", {"rule"}).out;
}

bool fetches(const QString &url, const QStringList &extra = {})
{
    return run("curl", QStringList{"-sS", "-o", "/dev/null", "--max-time", "5"} + extra + QStringList{url}).code == 0;
}

QString resolved(const QString &name)
{
    return run("getent", {"hosts", name}).out.section(u' ', 0, 0).trimmed();
}

bool reachable(const QString &host, int port)
{
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    return socket.waitForConnected(200);
}

// CAP_NET_ADMIN in this process's effective set (the bed's root has it unless setpriv took it).
bool mayAdministerNetwork()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> 12) & 1;
    return false;
}

bool udpEcho(const QString &host)
{
    QUdpSocket socket;
    for (int attempt = 0; attempt < 20; ++attempt) {
        socket.writeDatagram("through the node", QHostAddress(host), 7007);
        if (socket.waitForReadyRead(250))
            return socket.receiveDatagram().data() == "through the node";
    }
    return false;
}

bool deviceExists()
{
    return QNetworkInterface::interfaceFromName(QStringLiteral("kivotun")).isValid();
}

} // namespace

std::unique_ptr<Platform> platformOver(const QString &folder)
{
    return std::make_unique<Platform>(std::make_unique<ProcessRunner>(), ProxyFolder(folder),
                                      [](Shell &shell, const ProxyFolder &proxies) {
                                          return std::make_unique<LinuxSystemTools>(shell, proxies);
                                      });
}

// The link's validity: how often it is checked, the clock it is read on, and the renewal.
struct Validity
{
    std::chrono::milliseconds statusInterval = WintunProxy::kStatusInterval;
    MonotonicClock clock = steadyClock();
    std::function<void()> renew = [] {};
};

std::unique_ptr<WintunProxy> tunnelMode(Platform &platform, RouteLedger &ledger, Messenger &messenger,
                                        Proxy::StateCallback onState, std::function<void(const QString &)> latency,
                                        std::function<int()> socksPort, Validity validity = Validity(),
                                        QString appFilter = QString())
{
    return std::make_unique<WintunProxy>(
        std::move(onState), messenger,
        WintunProxy::Environment{
            .platform = platform,
            .configuredSocksPort = std::move(socksPort),
            .renewLink = std::move(validity.renew),
            .reconnect = [] {},
            .apiAddresses = []() -> QCoro::Task<QSet<QString>> { co_return QSet<QString>{"198.18.0.20"}; },
            .setLatencySource = std::move(latency),
            .routes = ledger,
            .appFilterPath = std::move(appFilter),
            .statusInterval = validity.statusInterval,
            .clock = std::move(validity.clock),
        });
}

// Set in the environment of the child that connects and is then killed.
const char *const kChildFolderVariable = "KIVO_TEST_TUNNEL_CHILD_FOLDER";
const char *const kChildLedgerVariable = "KIVO_TEST_TUNNEL_CHILD_LEDGER";

// The test's child: connects, says so, and waits to be killed.
int runConnectedChild(const QString &folder, const QString &ledgerPath)
{
    const auto platform = platformOver(folder);
    RouteLedger ledger(ledgerPath);
    RecordingMessenger messenger;
    const auto proxy = tunnelMode(*platform, ledger, messenger, [](ProxyState) {}, [](const QString &) {}, [] { return 0; });
    if (!awaitTask(proxy->prepare()) || !awaitTask(proxy->connect(nodeLink(), ProxyMode::all)))
        return 1;
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("connected\n");
    out.flush();
    return QCoreApplication::exec();
}

class TestTunnelEndToEnd : public QObject
{
    Q_OBJECT

    QString m_bed = qEnvironmentVariable("KIVO_NETNS_DIR");
    QString m_world = qEnvironmentVariable("KIVO_NETNS_WORLD");
    QTemporaryDir m_work;
    QProcess m_node;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<RouteLedger> m_ledger;
    RecordingMessenger m_messenger;
    QList<ProxyState> m_states;
    QString m_latencySource = QStringLiteral("unset");
    std::unique_ptr<WintunProxy> m_proxy;
    QString m_before;
    int m_configuredSocksPort = 0;
    QProcess m_backend;
    RpcClientStack m_remote;
    SystemProxySandbox m_sandbox;

    // Both modes as the application builds them, the transparent one handed appFilter.list.
    std::unique_ptr<VpnService> makeVpn(SettingService &settings, const QString &rulesDirectory)
    {
        VpnService::Modes modes;
        modes.makeHttpProxy = [this, rulesDirectory](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<HttpProxy>(std::move(onState), m_messenger,
                                               HttpProxy::Environment{.platform = *m_platform,
                                                                      .configuredSocksPort = [] { return 0; },
                                                                      .rulesDirectory = rulesDirectory});
        };
        modes.makeWintunProxy = [this](Proxy::StateCallback onState, VpnService &) {
            return tunnelMode(*m_platform, *m_ledger, m_messenger, std::move(onState),
                              [this](const QString &address) { m_latencySource = address; }, [] { return 0; },
                              Validity(), m_work.filePath("appFilter.list"));
        };
        return std::make_unique<VpnService>(settings, modes, nullptr);
    }

    std::optional<int> systemProxyFlag()
    {
        const QString answer = awaitTask(m_platform->shell()._runShellRet(m_platform->helpers().sysproxyQuery()));
        return ToolOutput::parseSysproxyQuery(answer).flag();
    }

    // A control call to the stand-in back end, answered with its result.
    QJsonValue control(const QString &base, const QString &name, const QJsonObject &body = {},
                       const QByteArray &method = "POST")
    {
        QStringList arguments{"-sS", "--max-time", "5", "-X", QString::fromLatin1(method), base + "/_control/" + name};
        if (method == "POST")
            arguments << "-H" << "Content-Type: application/json" << "--data"
                      << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
        return QJsonDocument::fromJson(run("curl", arguments).out.toUtf8()).object().value("result");
    }

    LinuxSystemTools &tools() { return static_cast<LinuxSystemTools &>(m_platform->tools()); }

    bool helpersGone()
    {
        for (const char *image : {"kv-ss-local.exe", "kv-tun2socks.exe", "kv-dns4warder.exe"})
            if (!tools().helperProcesses(QLatin1String(image)).isEmpty())
                return false;
        return true;
    }

    // The helpers of the build in a folder of the test's own, whose dnsconfig asks the bed's clean
    // resolver (through the tunnel) instead of public ones.
    QString proxyFolder()
    {
        const QString folder = m_work.filePath("proxy");
        QDir().mkpath(folder);
        for (const char *name : {"kv-ss-local", "kv-tun2socks", "kv-dns4warder", "kv-netcfg", "sysproxy"})
            QFile::link(kBuiltHelpers + u'/' + QLatin1String(name), folder + u'/' + QLatin1String(name));
        QFile config(folder + QStringLiteral("/dnsconfig"));
        config.open(QIODevice::WriteOnly);
        config.write("listen 127.0.0.1:53\nupstream 198.18.0.54:53\ntimeout-ms 2000\ncache 0\n");
        return folder;
    }

    QString peersLog()
    {
        QFile log(m_bed + QStringLiteral("/peers.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    void build()
    {
        m_proxy = tunnelMode(
            *m_platform, *m_ledger, m_messenger, [this](ProxyState state) { m_states << state; },
            [this](const QString &address) { m_latencySource = address; }, [this] { return m_configuredSocksPort; },
            Validity(), m_work.filePath("appFilter.list"));
    }

    bool connectTunnel()
    {
        if (!awaitTask(m_proxy->prepare()))
            return false;
        return awaitTask(m_proxy->connect(nodeLink(), ProxyMode::all));
    }

private slots:
    void initTestCase()
    {
        if (m_bed.isEmpty() || m_world.isEmpty())
            QSKIP("not inside the kivo-netns test bed");
        if (QStandardPaths::findExecutable("ss-server").isEmpty())
            QSKIP("ss-server is not installed");
        QVERIFY(m_work.isValid());
        m_sandbox.enter();
        m_node.start("nsenter", {"-t", m_world, "-n", "--", "ss-server", "-s", kNode, "-p", QString::number(kNodePort),
                                 "-k", QString::fromLatin1(kPassword), "-m", kMethod, "-u"});
        QVERIFY(m_node.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(reachable(kNode, kNodePort), 5000);
        m_platform = platformOver(proxyFolder());
        m_ledger = std::make_unique<RouteLedger>(m_work.filePath("kivotun-state.json"));
        build();
        m_before = tables();
    }

    void cleanupTestCase()
    {
        if (m_proxy)
            awaitTask(m_proxy->disconnect());
        m_proxy.reset();
        m_backend.terminate();
        m_backend.waitForFinished(3000);
        m_node.terminate();
        m_node.waitForFinished(3000);
    }

    // Each scenario: what holds before connecting, while connected, and after the disconnect.
    void scenarios_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("capture: the origin only the node reaches") << "capture";
        QTest::newRow("DNS: the clean answer only while connected") << "dns";
        QTest::newRow("API servers and the physical address stay outside") << "bypass";
        QTest::newRow("disconnect gives the tables back") << "restore";
        QTest::newRow("UDP through the node") << "udp";
    }
    void scenarios()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        QFETCH(QString, scenario);
        const QString origin = QStringLiteral("http://198.18.0.80/small");
        QVERIFY(!fetches(origin));
        QCOMPARE(resolved("origin.test"), QStringLiteral("198.18.0.99"));

        QVERIFY2(connectTunnel(), qPrintable(m_messenger.shown.join(u',')));
        QVERIFY(deviceExists());
        if (scenario == u"capture") {
            QVERIFY(fetches(origin));
            // The per-application list and the address its programs leave from are handed over
            // in kv-tun2socks's environment.
            const QList<qint64> tunnel = tools().helperProcesses("kv-tun2socks.exe");
            QCOMPARE(tunnel.size(), 1);
            QFile environ(QStringLiteral("/proc/%1/environ").arg(tunnel.first()));
            QVERIFY(environ.open(QIODevice::ReadOnly));
            const QList<QByteArray> variables = environ.readAll().split('\0');
            QVERIFY(variables.contains("KIVO_APP_FILTER=" + m_work.filePath("appFilter.list").toUtf8()));
            QVERIFY(variables.contains("KIVO_DIRECT_SOURCE=10.87.0.2"));
        } else if (scenario == u"dns") {
            QTRY_COMPARE_WITH_TIMEOUT(resolved("origin.test"), QStringLiteral("198.18.0.80"), 5000);
        } else if (scenario == u"bypass") {
            // The latency source is the physical address; what leaves from it goes out directly.
            QTRY_COMPARE(m_latencySource, QStringLiteral("10.87.0.2"));
            QVERIFY(!fetches(origin, {"--interface", "10.87.0.2"}));
            const qsizetype seen = peersLog().size();
            QVERIFY(fetches(QStringLiteral("http://198.18.0.81/small"), {"--interface", "10.87.0.2"}));
            QVERIFY(peersLog().mid(seen).contains(QStringLiteral("10.87.0.2")));
            // The API server's host route keeps it on the physical link, unbound sockets too.
            const qsizetype apiSeen = peersLog().size();
            fetches(QStringLiteral("http://198.18.0.20/"));
            QVERIFY2(peersLog().mid(apiSeen).contains(QStringLiteral("10.87.0.2")), qPrintable(peersLog().mid(apiSeen)));
        } else if (scenario == u"udp") {
            QVERIFY(udpEcho(QStringLiteral("198.18.0.80")));
        }
        QVERIFY(awaitTask(m_proxy->disconnect()));
        QCOMPARE(m_latencySource, QString());
        QCOMPARE(tables(), m_before);
        QVERIFY(!deviceExists());
        QVERIFY(!fetches(origin));
        QCOMPARE(resolved("origin.test"), QStringLiteral("198.18.0.99"));
        QVERIFY(helpersGone());
    }

    // The client killed with SIGKILL while connected: its helpers (and so the device) die with
    // it; the routes and rules stay until the next start, which removes them.
    void clientKilled()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        const QString ledgerPath = m_work.filePath("child-kivotun-state.json");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildFolderVariable, m_work.filePath("proxy"));
        environment.insert(kChildLedgerVariable, ledgerPath);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("connected"));
        QVERIFY(deviceExists());
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(helpersGone(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!deviceExists(), 5000);
        QVERIFY(tables() != m_before);

        RouteLedger ledger(ledgerPath);
        QVERIFY(awaitTask(resetStaleTunnel(m_platform->tools(), ledger, [] { return false; })) > 0);
        QCOMPARE(tables(), m_before);
        QVERIFY(ledger.routes().isEmpty());
    }

    // The stand-in back end in the world on 198.18.0.20 with its node on 198.18.0.10; the link
    // comes from nodes.acquire as the connect screen gets it, the remote calls go through the
    // client's own stack, and every one of them reaches the back end directly, also while
    // connected. A link naming the node by host name connects too, its address routed around.
    void linksFromTheBackend_data()
    {
        QTest::addColumn<QString>("linkServer");
        QTest::newRow("node by address") << QString();
        QTest::newRow("node by host name") << QStringLiteral("node.kivo.test");
    }
    void linksFromTheBackend()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        QFETCH(QString, linkServer);
        const QString base = QStringLiteral("http://198.18.0.20:8080");
        if (m_backend.state() == QProcess::NotRunning) {
            const QString ready = m_work.filePath("backend-ready.json");
            m_backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_backend.setStandardOutputFile(QProcess::nullDevice());
            m_backend.start("nsenter", {"-t", m_world, "-n", "--", "/usr/bin/python3",
                                        TestSupport::sourcePath("testing/backend/server.py"), "--host", "198.18.0.20",
                                        "--http-port", "8080", "--node-host", kNode, "--ready-file", ready});
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), 20000);
            m_remote.connectTo(base);
            m_remote.openSettings();
            m_remote.appInfo->init();
            m_remote.appInfo->updateUdid(awaitTask(UserProxy(*m_remote.rpc).udid(m_remote.appInfo->fingerprint())));
            const SessionGrant grant = awaitTask(UserProxy(*m_remote.rpc).login("10001", "kivo1234"));
            m_remote.session->setToken(grant.token, grant.id);
        }
        control(base, "link_server", linkServer.isEmpty() ? QJsonObject{{"server", QJsonValue::Null}}
                                                          : QJsonObject{{"server", linkServer}});
        control(base, "requests", {}, "DELETE");

        const NodeProxy nodes(*m_remote.rpc);
        const std::optional<Node> node = awaitTask(nodes.recommended());
        QVERIFY(node);
        const NodeAccess access = awaitTask(nodes.acquire(*node));
        QVERIFY(!access.uri.isEmpty());
        QVERIFY(awaitTask(m_proxy->prepare()));
        QVERIFY2(awaitTask(m_proxy->connect(access.uri, ProxyMode::all)), qPrintable(m_messenger.shown.join(u',')));
        QCOMPARE(m_proxy->profile()->server(), linkServer.isEmpty() ? kNode : linkServer);
        QVERIFY(run("ip", {"-4", "route", "show", kNode}).out.contains(QStringLiteral("via 10.87.0.1")));
        QVERIFY(fetches(QStringLiteral("http://198.18.0.80/small")));
        awaitTask(nodes.list(true));
        // Latencies are measured from the physical address, straight to the node's echo.
        QTRY_COMPARE(m_latencySource, QStringLiteral("10.87.0.2"));
        control(base, "echo_peers", {}, "DELETE");
        PingService ping;
        ping.setSourceAddress(m_latencySource);
        QVERIFY(awaitTask(ping.ping(node->address, quint16(node->port))) > 0);
        QCOMPARE(control(base, "echo_peers", {}, "GET").toArray(), QJsonArray{"10.87.0.2"});
        QVERIFY(awaitTask(m_proxy->disconnect()));
        QCOMPARE(m_latencySource, QString());
        QCOMPARE(tables(), m_before);

        QStringList peers;
        for (const QJsonValue &entry : control(base, "requests?path=/api/", {}, "GET").toArray())
            peers << entry.toObject().value("peer").toString();
        QVERIFY(peers.size() >= 3); // recommended, acquire and the list while connected
        QCOMPARE(QSet<QString>(peers.begin(), peers.end()), QSet<QString>{QStringLiteral("10.87.0.2")});
    }

    // A link's validity is checked on an injected clock: a short link ends without a notice
    // and leaves nothing behind; a long one is renewed shortly before it ends.
    void linkLifetime_data()
    {
        QTest::addColumn<qint64>("durationS");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<bool>("renewed");
        QTest::newRow("3 s link: ends") << qint64(3) << qint64(3000) << false;
        QTest::newRow("2200 s link: renewed") << qint64(2200) << qint64(2175000) << true;
    }
    void linkLifetime()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        QFETCH(qint64, durationS);
        QFETCH(qint64, elapsedMs);
        QFETCH(bool, renewed);
        qint64 now = 0;
        int renewals = 0;
        QList<ProxyState> states;
        RecordingMessenger messenger;
        const auto proxy = tunnelMode(
            *m_platform, *m_ledger, messenger, [&states](ProxyState state) { states << state; }, [](const QString &) {},
            [] { return 0; },
            Validity{.statusInterval = std::chrono::milliseconds(100), .clock = [&now] { return now; },
                     .renew = [&renewals] { ++renewals; }});
        QVERIFY(awaitTask(proxy->prepare()));
        QVERIFY(awaitTask(proxy->connect(nodeLink(durationS), ProxyMode::all)));
        now += elapsedMs;
        if (renewed) {
            QTRY_VERIFY(renewals > 0);
            QCOMPARE(states.last(), ProxyState::connected);
            QVERIFY(awaitTask(proxy->disconnect()));
        } else {
            QTRY_COMPARE(states.last(), ProxyState::disconnected);
            QCOMPARE(renewals, 0);
        }
        QVERIFY(messenger.shown.isEmpty());
        QCOMPARE(tables(), m_before);
        QTRY_VERIFY(helpersGone());
    }

    // The program of a scenario: curl over TCP, or the UDP echo client.
    static QString original(bool udp) { return udp ? QStringLiteral(KIVO_UDP_ECHO_CLIENT) : "/usr/bin/curl"; }
    // Two copies of it: one to list (a space and non-ASCII characters in its path, and a
    // symbolic link to it), one never listed.
    QString listedCopy(bool udp = false)
    {
        const QString name = QFileInfo(original(udp)).fileName();
        const QString dir = m_work.filePath("直連 " + name);
        QDir().mkpath(dir);
        const QString copy = dir + "/" + name;
        if (!QFile::exists(copy))
            QFile::copy(original(udp), copy);
        QFile::link(copy, linkTo(udp));
        return copy;
    }
    QString linkTo(bool udp) { return m_work.filePath(QFileInfo(original(udp)).fileName() + "-link"); }
    QString unlistedCopy(bool udp = false)
    {
        const QString copy = m_work.filePath(QFileInfo(original(udp)).fileName() + "-node");
        if (!QFile::exists(copy))
            QFile::copy(original(udp), copy);
        return copy;
    }
    // none: no file at all.
    void writeAppFilter(const std::optional<QByteArray> &bytes)
    {
        const QString path = m_work.filePath("appFilter.list");
        QFile::remove(path);
        if (!bytes)
            return;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(*bytes);
    }
    static bool reaches(const QString &program, const QString &host, bool udp = false)
    {
        if (udp)
            return run(program, {host, "7007"}).code == 0;
        return run(program, {"-sS", "-o", "/dev/null", "--max-time", "5", "http://" + host + "/small"}).code == 0;
    }
    // The address the direct origin (or its UDP echo) saw program's request from; empty when it
    // failed.
    QString peerOf(const QString &program, bool udp = false)
    {
        const qsizetype seen = peersLog().size();
        if (!reaches(program, QStringLiteral("198.18.0.81"), udp))
            return QString();
        return peersLog().mid(seen).section(u' ', 1, 1).section(u':', 0, 0);
    }

    // appFilter.list names the programs kept out of the tunnel: a listed copy of a program
    // reaches the direct origin from the physical address and cannot reach what only the node
    // reaches; an unlisted copy goes through the node. The list is read when kv-tun2socks starts.
    void perApplicationList_data()
    {
        QTest::addColumn<QString>("list"); // "%1": the listed copy's path
        QTest::addColumn<bool>("linked");  // the list names a symbolic link to the copy
        QTest::addColumn<bool>("udp");     // the UDP echo client in place of curl
        QTest::addColumn<bool>("direct");  // the listed copy is relayed directly
        QTest::newRow("CR LF") << "%1\r\n" << false << false << true;
        QTest::newRow("LF, blank lines") << "\n%1\n\n" << false << false << true;
        QTest::newRow("a symbolic link to the copy") << "%1\r\n" << true << false << true;
        QTest::newRow("empty file: all through the node") << "" << false << false << false;
        QTest::newRow("absent file: all through the node") << "absent" << false << false << false;
        QTest::newRow("garbage: all through the node") << "\xff\xfe\x01%1" << false << false << false;
        QString many;
        for (int i = 0; i < 4095; ++i)
            many += QStringLiteral("/opt/none/app%1\r\n").arg(i);
        QTest::newRow("the 4096th entry still applies") << many + "%1\r\n" << false << false << true;
        QTest::newRow("the 4097th entry does not") << many + "/opt/none/last\r\n%1\r\n" << false << false << false;
        QTest::newRow("UDP: listed") << "%1\r\n" << false << true << true;
        QTest::newRow("UDP: a symbolic link to the copy") << "%1\n" << true << true << true;
        QTest::newRow("UDP: empty file: all through the node") << "" << false << true << false;
    }
    void perApplicationList()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        QFETCH(QString, list);
        QFETCH(bool, linked);
        QFETCH(bool, udp);
        QFETCH(bool, direct);
        const QString listed = listedCopy(udp);
        const QString unlisted = unlistedCopy(udp);
        QByteArray bytes = list.toUtf8();
        bytes.replace("%1", (linked ? linkTo(udp) : listed).toUtf8());
        if (list.startsWith(u'\xff'))
            bytes = QByteArray("\xff\xfe\x01") + listed.toUtf8(); // not UTF-8: the line is skipped
        writeAppFilter(list == u"absent" ? std::nullopt : std::optional(bytes));
        QVERIFY2(connectTunnel(), qPrintable(m_messenger.shown.join(u',')));
        // Through the node the origin sees a world address (the node's own side), never ours.
        const QString listedPeer = peerOf(listed, udp);
        QVERIFY(!listedPeer.isEmpty());
        QCOMPARE(listedPeer == u"10.87.0.2", direct);
        QCOMPARE(reaches(listed, QStringLiteral("198.18.0.80"), udp), !direct);
        const QString unlistedPeer = peerOf(unlisted, udp);
        QVERIFY(!unlistedPeer.isEmpty() && unlistedPeer != u"10.87.0.2");
        QVERIFY(reaches(unlisted, QStringLiteral("198.18.0.80"), udp));
        QVERIFY(!tools().helperProcesses("kv-tun2socks.exe").isEmpty()); // it kept running
        QVERIFY(awaitTask(m_proxy->disconnect()));
        QCOMPARE(tables(), m_before);
    }

    // A listed program already gone when its first datagram is looked at has no known owner: the
    // session goes through the node. kv-tun2socks is held stopped while the program sends and
    // exits, so the datagram waits on the device until the program is gone.
    void ownerGoneBeforeTheLookUp()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        const QString listed = listedCopy(true);
        writeAppFilter(listed.toUtf8() + "\r\n");
        QVERIFY2(connectTunnel(), qPrintable(m_messenger.shown.join(u',')));
        QCOMPARE(peerOf(listed, true), QStringLiteral("10.87.0.2")); // direct while it lives
        const QList<qint64> tunnel = tools().helperProcesses("kv-tun2socks.exe");
        QCOMPARE(tunnel.size(), 1);
        const qsizetype seen = peersLog().size();
        ::kill(pid_t(tunnel.first()), SIGSTOP);
        const int sent = run(listed, {"198.18.0.81", "7007", "once"}).code;
        ::kill(pid_t(tunnel.first()), SIGCONT);
        QCOMPARE(sent, 0);
        QTRY_VERIFY(peersLog().size() > seen);
        const QString peer = peersLog().mid(seen).section(u' ', 1, 1).section(u':', 0, 0);
        QVERIFY2(!peer.isEmpty() && peer != u"10.87.0.2", qPrintable(peer));
        QVERIFY(awaitTask(m_proxy->disconnect()));
        QCOMPARE(tables(), m_before);
        writeAppFilter(std::nullopt);
    }

    // A changed list applies from the reconnect that the settings screen makes, not before.
    void listChangeAppliesOnReconnect()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        const QString listed = listedCopy();
        writeAppFilter(QByteArray());
        QTemporaryDir settingsDir;
        const std::unique_ptr<SettingService> settings(SettingService::init(settingsDir.path()));
        settings->setInt(SettingKeys::wintunMode, 1);
        const auto vpn = makeVpn(*settings, settingsDir.path());
        QVERIFY(awaitTask(vpn->prepare()));
        QVERIFY(awaitTask(vpn->connect(nodeLink(), ProxyMode::all)));
        QTRY_VERIFY(vpn->isConnected()); // the state is reported after the step that made it
        QVERIFY(vpn->wintunActive());
        QCOMPARE(peerOf(listed) == u"10.87.0.2", false);

        writeAppFilter(listed.toUtf8() + "\r\n");
        QCOMPARE(peerOf(listed) == u"10.87.0.2", false); // the old list stays
        QVERIFY(awaitTask(vpn->reconnect()));
        QCOMPARE(peerOf(listed), QStringLiteral("10.87.0.2"));
        QVERIFY(awaitTask(vpn->disconnect()));
        QCOMPARE(tables(), m_before);
        writeAppFilter(std::nullopt);
    }

    // The transparent switch turned while connected, both ways: the connection is carried across,
    // the traffic is captured, and back in system-proxy mode the system proxy is set again and
    // the tunnel is gone.
    void modeSwitchWhileConnected()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        QTemporaryDir settingsDir;
        const std::unique_ptr<SettingService> settings(SettingService::init(settingsDir.path()));
        const auto service = makeVpn(*settings, settingsDir.path());
        VpnService &vpn = *service;
        QList<int> states;
        connect(&vpn, &VpnService::stateChanged, this, [&] { states << vpn.stateIndex(); });
        m_messenger.shown.clear();
        const QString origin = QStringLiteral("http://198.18.0.80/small");

        QVERIFY(awaitTask(vpn.prepare()));
        QVERIFY(awaitTask(vpn.connect(nodeLink(), ProxyMode::all)));
        QCOMPARE(systemProxyFlag(), std::optional(3));
        QVERIFY(!fetches(origin)); // only programs that use the proxy go through the node

        states.clear();
        awaitTask(vpn.wintunMode(true));
        QTRY_COMPARE(states, (QList<int>{3, 0, 1, 2})); // reported after the step that made them
        QVERIFY(vpn.wintunActive());
        QVERIFY(deviceExists());
        QVERIFY(fetches(origin));
        QCOMPARE(systemProxyFlag(), std::optional(1)); // the user's own setting while captured

        states.clear();
        awaitTask(vpn.wintunMode(false));
        QTRY_COMPARE(states, (QList<int>{3, 0, 1, 2})); // reported after the step that made them
        QVERIFY(!vpn.wintunActive());
        QCOMPARE(systemProxyFlag(), std::optional(3));
        QVERIFY(!deviceExists());
        QCOMPARE(tables(), m_before);
        QVERIFY(!SystemProxySandbox::fetchThroughProxy(vpn, origin).isEmpty());
        QVERIFY(m_messenger.shown.isEmpty());

        QVERIFY(awaitTask(vpn.disconnect()));
        QCOMPARE(systemProxyFlag(), std::optional(1));
        QVERIFY(helpersGone());
    }

    // A helper killed from outside is restarted while its budget lasts; the tunnel works again
    // after each restart (a new device gets its address, routes and DNS anew). The eleventh
    // loss within one status window ends the connection.
    void helperKilled_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<int>("kills");
        QTest::addColumn<QString>("notice");
        QTest::newRow("kv-dns4warder once: DNS works again") << "kv-dns4warder.exe" << 1 << QString();
        QTest::newRow("kv-tun2socks once: the capture comes back") << "kv-tun2socks.exe" << 1 << QString();
        QTest::newRow("kv-tun2socks eleven times: the connection ends")
            << "kv-tun2socks.exe" << 11 << QStringLiteral("連線斷開:1023");
    }
    void helperKilled()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        QFETCH(QString, image);
        QFETCH(int, kills);
        QFETCH(QString, notice);
        m_messenger.shown.clear();
        QVERIFY2(connectTunnel(), qPrintable(m_messenger.shown.join(u',')));
        for (int kill = 1; kill <= kills; ++kill) {
            QList<qint64> before;
            QTRY_VERIFY((before = tools().helperProcesses(image)).size() == 1);
            ::kill(pid_t(before.first()), SIGKILL);
            if (kill < kills || notice.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(!tools().helperProcesses(image).isEmpty() &&
                                             tools().helperProcesses(image) != before,
                                         5000);
        }
        if (notice.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(fetches(QStringLiteral("http://198.18.0.80/small")), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(resolved("origin.test"), QStringLiteral("198.18.0.80"), 10000);
            QVERIFY(m_messenger.shown.isEmpty());
            QVERIFY(awaitTask(m_proxy->disconnect()));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_messenger.shown.contains(notice), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(m_states.last(), ProxyState::disconnected, 10000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(tables(), m_before, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(helpersGone(), 5000);
    }

    // A stranger listening on the configured SOCKS port would get all the traffic: refused.
    void strangerOnTheSocksPort()
    {
        if (!mayAdministerNetwork())
            QSKIP("without CAP_NET_ADMIN: only the refusal is checked");
        QTcpServer stranger;
        QVERIFY(stranger.listen(QHostAddress::LocalHost));
        m_configuredSocksPort = stranger.serverPort();
        m_messenger.shown.clear();
        const bool connected = connectTunnel();
        m_configuredSocksPort = 0;
        QVERIFY(!connected);
        QCOMPARE(m_messenger.shown, QStringList{QStringLiteral("連線斷開:10321")});
        // kv-ss-local's readiness probe may knock; no byte of traffic may follow.
        while (QTcpSocket *knock = stranger.nextPendingConnection()) {
            QVERIFY(knock->bytesAvailable() == 0 && !knock->waitForReadyRead(200));
            delete knock;
        }
        QCOMPARE(tables(), m_before);
        QVERIFY(!deviceExists());
        QVERIFY(helpersGone());
    }

    // Run by ctest under setpriv without CAP_NET_ADMIN (the helpers have no file capabilities
    // here): kv-netcfg cannot add the node's route, which the mode finds missing from the table
    // before the device would even be waited for; nothing is changed.
    void withoutCapabilities()
    {
        if (mayAdministerNetwork())
            QSKIP("has CAP_NET_ADMIN: checked by the run under setpriv");
        m_messenger.shown.clear();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!connectTunnel());
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_messenger.shown, QStringList{QStringLiteral("連線斷開:10323")});
        QCOMPARE(tables(), m_before);
        QVERIFY(!deviceExists());
        QTRY_VERIFY(helpersGone());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const QString folder = qEnvironmentVariable(kChildFolderVariable); !folder.isEmpty())
        return runConnectedChild(folder, qEnvironmentVariable(kChildLedgerVariable));
    TestTunnelEndToEnd test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tunnel_end_to_end.moc"
