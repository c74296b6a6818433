// The Linux helpers of the proxy folder, driven with their real command lines.
#include "platform/helper_commands.h"
#include "platform/linux_system_tools.h"
#include "platform/process_runner.h"
#include "platform/shell.h"
#include "platform/tool_output.h"
#include "models/profile.h"
#include "loopback_ports.h"
#include "system_proxy_sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");


QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A process of the test, ended when the test ends.
struct Background
{
    QProcess process;
    Background(const QString &program, const QStringList &arguments)
    {
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start();
        process.waitForStarted();
    }
    ~Background()
    {
        process.terminate();
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

} // namespace

class TestHelpers : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    ProcessRunner m_runner;
    Shell m_shell{m_runner};
    HelperCommands m_helpers{ProxyFolder(kProxyDir)};

    QString sysproxy(const Command &command)
    {
        QProcess process;
        process.start(command.program, command.arguments);
        process.waitForFinished(5000);
        return process.exitCode() == 0 ? QString::fromUtf8(process.readAllStandardOutput()) : QStringLiteral("<failed>");
    }

private slots:
    void initTestCase()
    {
        m_sandbox.enter();
        QVERIFY(QFile::exists(kProxyDir + "/sysproxy"));
        QVERIFY(QFile::exists(kProxyDir + "/kv-ss-local"));
    }

    void sysproxyRoundTrip()
    {
        QCOMPARE(sysproxy(m_helpers.sysproxyGlobal(12343)), QString());
        auto status = ToolOutput::parseSysproxyQuery(sysproxy(m_helpers.sysproxyQuery()));
        QVERIFY(status.complete());
        QCOMPARE(status.flag(), std::optional<int>(3));
        QCOMPARE(status.server(), QStringLiteral("127.0.0.1:12343"));

        QCOMPARE(sysproxy(m_helpers.sysproxyPac("http://127.0.0.1:12344/gfwlist.pac")), QString());
        status = ToolOutput::parseSysproxyQuery(sysproxy(m_helpers.sysproxyQuery()));
        QCOMPARE(status.flag(), std::optional<int>(5));
        QCOMPARE(status.pacAddress(), QStringLiteral("http://127.0.0.1:12344/gfwlist.pac"));

        QCOMPARE(sysproxy(m_helpers.sysproxyNone()), QString());
        status = ToolOutput::parseSysproxyQuery(sysproxy(m_helpers.sysproxyQuery()));
        QCOMPARE(status.flag(), std::optional<int>(1));
        QCOMPARE(status.server(), QString());

        // The user's own setting comes back with all four values.
        QCOMPARE(sysproxy(m_helpers.sysproxySet(3, "10.0.0.1:3128", "<local>;*.corp example", "")), QString());
        QCOMPARE(sysproxy(m_helpers.sysproxyQuery()), QStringLiteral("3\n10.0.0.1:3128\n<local>;*.corp example\n\n"));

        QCOMPARE(sysproxy({kProxyDir + "/sysproxy", {"bogus"}}), QStringLiteral("<failed>"));
    }

    void ssLocalRejectsOtherPlugins_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("obfs");
        QTest::addColumn<QString>("named");
        QTest::newRow("protocol") << "auth_aes128_md5" << "plain" << "auth_aes128_md5";
        QTest::newRow("obfs") << "origin" << "tls1.2_ticket_auth" << "tls1.2_ticket_auth";
    }
    void ssLocalRejectsOtherPlugins()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, obfs);
        QFETCH(QString, named);
        const Profile profile("ssr://x", "127.0.0.1", "1", "aes-256-gcm", "pw", protocol, "", obfs, "", 0);
        const Command command = m_helpers.ssLocal(profile, freePort());
        QProcess process;
        process.start(command.program, command.arguments);
        QVERIFY(process.waitForFinished(3000));
        QVERIFY(process.exitCode() != 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(named));
    }

    // A link to a local ss-server: curl through kv-ss-local fetches a page of a local origin.
    void ssLocalServesNode()
    {
        QTemporaryDir www;
        QFile page(www.filePath("index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("kivo through the node\n");
        page.close();
        const int originPort = freePort();
        Background origin("/usr/bin/python3", {"-m", "http.server", QString::number(originPort), "--bind",
                                               "127.0.0.1", "-d", www.path()});
        const QByteArray password = "t\xe9st \"pw\""; // a byte above 0x7f, as links may carry
        const int serverPort = freePort();
        // ss-server reads the password's raw bytes from its configuration file.
        QFile config(www.filePath("server.json"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("{\"server\":\"127.0.0.1\",\"server_port\":" + QByteArray::number(serverPort) +
                     ",\"password\":\"t\xe9st \\\"pw\\\"\",\"method\":\"aes-256-gcm\"}");
        config.close();
        Background server("/usr/bin/ss-server", {"-c", config.fileName()});
        QTRY_VERIFY_WITH_TIMEOUT(listening(originPort), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(listening(serverPort), 15000);

        const QByteArray body = "127.0.0.1:" + QByteArray::number(serverPort) + ":origin:aes-256-gcm:plain:" +
                                b64(password).toLatin1() + "/?obfsparam=&remark=" + b64("local").toLatin1();
        const auto profile = Profile::parse("ssr://" + b64(body));
        QVERIFY(profile);
        const int socksPort = freePort();
        Counter budget(0); // no restarts: the kill by image name below ends it for good
        ProcessHandle client = QCoro::waitFor(m_shell._startShell(m_helpers.ssLocal(*profile, socksPort),
                                                                  [](ProcessHandle) {}, budget));
        QVERIFY(client);
        QTRY_VERIFY_WITH_TIMEOUT(listening(socksPort), 15000);

        // The listing shows the port the way the modes look for it.
        LinuxSystemTools tools(m_shell, ProxyFolder(kProxyDir));
        QVERIFY(!ToolOutput::listenerPids(QCoro::waitFor(tools.tcpTable()), socksPort).isEmpty());

        // The password is in no process listing and its configuration file is gone.
        QTRY_VERIFY(QDir(m_sandbox.path()).entryList({"kv-ss-local-*"}, QDir::Files).isEmpty());
        QProcess ps;
        ps.start("/bin/ps", {"-eo", "args"});
        ps.waitForFinished(3000);
        for (const QByteArray &line : ps.readAllStandardOutput().split('\n')) {
            if (line.contains("kv-ss-local") || line.contains("ss-local -c"))
                QVERIFY2(!line.contains("t\xc3\xa9st"), line.constData());
        }

        QProcess curl;
        curl.start("/usr/bin/curl", {"-s", "--max-time", "5", "--socks5-hostname", "127.0.0.1:" + QString::number(socksPort),
                                     "http://127.0.0.1:" + QString::number(originPort) + "/index.html"});
        QVERIFY(curl.waitForFinished(8000));
        QCOMPARE(curl.readAllStandardOutput(), QByteArray("kivo through the node\n"));

        // Killing by image name ends it, ss-local with it.
        QCOMPARE(tools.helperProcesses("kv-ss-local.exe").size(), 1);
        QCOMPARE(QCoro::waitFor(tools.killImage("kv-ss-local.exe")), 0);
        QTRY_VERIFY(!client->isRunning());
        QTRY_VERIFY(tools.helperProcesses("kv-ss-local.exe").isEmpty());
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(socksPort));
        QTRY_VERIFY(!probe.waitForConnected(200));
    }

    // Ports are free when a listener could take them: a listener on any address holds one, a
    // closed connection waiting out TIME-WAIT does not.
    void portTaken_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("listener on loopback") << "127.0.0.1" << true;
        QTest::newRow("listener on every IPv4 address") << "0.0.0.0" << true;
        QTest::newRow("dual-stack listener") << "any" << true;
        QTest::newRow("IPv6-only listener") << "::" << true;
        QTest::newRow("connection in TIME-WAIT") << "time-wait" << false;
    }
    void portTaken()
    {
        QFETCH(QString, holder);
        QFETCH(bool, taken);
        const quint16 port = freePort();
        QTcpServer listener;
        if (holder == u"time-wait") {
            // The side that closes first waits out TIME-WAIT on the listening port.
            QVERIFY(listener.listen(QHostAddress::LocalHost, port));
            QTcpSocket client;
            client.connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(client.waitForConnected(2000));
            QTRY_VERIFY(listener.hasPendingConnections());
            QTcpSocket *accepted = listener.nextPendingConnection();
            accepted->close();
            QTRY_VERIFY(client.state() == QAbstractSocket::UnconnectedState || client.waitForDisconnected(100));
            client.close();
            listener.close();
        } else if (!holder.isEmpty()) {
            QVERIFY(listener.listen(holder == u"any" ? QHostAddress(QHostAddress::Any) : QHostAddress(holder), port));
        }
        LinuxSystemTools tools(m_shell, ProxyFolder(kProxyDir));
        const std::function<bool(int)> isTaken = QCoro::waitFor(tools.portTaken());
        QVERIFY(isTaken);
        QCOMPARE(isTaken(port), taken);
    }

    // Ended from outside by a polite signal, the client has not finished its work: it exits
    // with a failure status, so supervision restarts it and the connection keeps its SOCKS5 port.
    void ssLocalEndedFromOutsideIsRestarted()
    {
        const Profile profile("ssr://x", "127.0.0.1", QString::number(freePort()), "aes-256-gcm", "pw", "origin", "",
                              "plain", "", 0);
        const int socksPort = freePort();
        Counter budget(1);
        bool restartReported = false;
        ProcessHandle restarted;
        const Shell::RestartCallback onRestart = [&](ProcessHandle next) {
            restartReported = true;
            restarted = std::move(next);
        };
        ProcessHandle client = QCoro::waitFor(m_shell._startShell(m_helpers.ssLocal(profile, socksPort), onRestart, budget));
        QVERIFY(client);
        QTRY_VERIFY_WITH_TIMEOUT(listening(socksPort), 15000);
        LinuxSystemTools tools(m_shell, ProxyFolder(kProxyDir));
        const QList<qint64> pids = tools.helperProcesses("kv-ss-local.exe");
        QCOMPARE(pids.size(), 1);

        ::kill(pid_t(pids.first()), SIGTERM);
        QTRY_VERIFY(restartReported);
        QVERIFY(restarted);
        QVERIFY(!client->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(listening(socksPort), 15000);
        QCOMPARE(budget.value(), 0);
    }

    // Only processes started from this installation's proxy folder match an image name.
    void killImageSparesOthers()
    {
        QTemporaryDir root;
        QDir(root.path()).mkpath("proxy");
        QDir(root.path()).mkpath("elsewhere");
        const QString ours = root.filePath("proxy/kv-tun2socks");
        const QString stranger = root.filePath("elsewhere/kv-tun2socks");
        QVERIFY(QFile::copy("/bin/sleep", ours));
        QVERIFY(QFile::copy("/bin/sleep", stranger));
        Background mine(ours, {"30"});
        Background other(stranger, {"30"});
        LinuxSystemTools tools(m_shell, ProxyFolder(root.filePath("proxy")));
        QCOMPARE(tools.helperProcesses("kv-tun2socks.exe"), QList<qint64>{mine.process.processId()});
        QCOMPARE(QCoro::waitFor(tools.killImage("kv-tun2socks.exe")), 0);
        QTRY_COMPARE(mine.process.state(), QProcess::NotRunning);
        QCOMPARE(other.process.state(), QProcess::Running);
        QCOMPARE(QCoro::waitFor(tools.killImage("kv-tun2socks.exe")), 128);
        QVERIFY(tools.helperProcesses("../elsewhere/kv-tun2socks").isEmpty());
    }

    // A helper killed outright leaves its private file (kv-ss-local: the node password); only
    // files whose writer no longer runs as that helper go.
    void leftoversOfDeadHelpers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("writerExe"); // /proc/<pid>/exe of the pid in the name; empty: no such process
        QTest::addColumn<bool>("kept");
        QTest::newRow("writer still runs") << "kv-ss-local-4100-a1B2c3" << kProxyDir + "/kv-ss-local" << true;
        QTest::newRow("writer of another installation runs")
            << "kv-ss-local-4101-a1B2c3" << "/opt/other/proxy/kv-ss-local" << true;
        QTest::newRow("writer killed") << "kv-ss-local-4102-a1B2c3" << QString() << false;
        QTest::newRow("pid taken by another program") << "kv-ss-local-4103-a1B2c3" << "/usr/bin/bash" << false;
        QTest::newRow("no writer in the name") << "kv-ss-local-a1B2c3" << QString() << true;
        QTest::newRow("another helper's file") << "kv-tun2socks-4104-a1B2c3" << QString() << true;
    }
    void leftoversOfDeadHelpers()
    {
        QFETCH(QString, file);
        QFETCH(QString, writerExe);
        QFETCH(bool, kept);
        QTemporaryDir proc;
        QTemporaryDir scratch;
        const QString pid = file.section(u'-', -2, -2);
        if (!writerExe.isEmpty()) {
            QVERIFY(QDir(proc.path()).mkpath(pid));
            QVERIFY(QFile::link(writerExe, proc.filePath(pid + "/exe")));
        }
        QFile leftover(scratch.filePath(file));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("{\"password\":\"secret\"}");
        leftover.close();
        QFile::link(scratch.filePath(file), scratch.filePath("kv-ss-local-4102-link")); // never followed

        LinuxSystemTools tools(m_shell, ProxyFolder(kProxyDir), proc.path(), scratch.path());
        QCOMPARE(tools.removeLeftovers("kv-ss-local.exe"), kept ? 0 : 1);
        QCOMPARE(QFile::exists(scratch.filePath(file)), kept);
        QVERIFY(QFileInfo(scratch.filePath("kv-ss-local-4102-link")).isSymLink());
    }

    void routeAndAdapterShapes()
    {
        const QString routes = LinuxToolFormat::routePrintRows(
            "default via 192.0.2.1 dev eth0 proto dhcp metric 100\n"
            "192.0.2.0/24 dev eth0 proto kernel scope link src 192.0.2.2\n"
            "unreachable 198.51.100.0/24\n",
            "4: eth0    inet 192.0.2.2/24 brd 192.0.2.255 scope global eth0\\       valid_lft forever\n");
        QCOMPARE(ToolOutput::defaultGateway(routes, "10.1.87.1"), std::optional<QString>("192.0.2.1"));
        QCOMPARE(ToolOutput::defaultRouteInterface(routes, "192.0.2.1"), std::optional<QString>("192.0.2.2"));
        QVERIFY(routes.contains("192.0.2.0    255.255.255.0"));
        // Words of the output are copied as they are, never expanded as placeholders.
        QCOMPARE(LinuxToolFormat::routePrintRows("10.0.0.0/8 via 10.%0.0.1 src %1 metric %5\n", {}),
                 "         10.0.0.0        255.0.0.0        10.%0.0.1               %1     %5\n");

        const QString adapters = LinuxToolFormat::ipconfigSections(
            "1: lo: <LOOPBACK,UP> mtu 65536\n9: kivotun: <POINTOPOINT,UP> mtu 1500\n", "9: kivotun    inet 10.1.87.10/24 scope global kivotun\n");
        QVERIFY(ToolOutput::listsAdapter(adapters, "kivotun"));
        QVERIFY(adapters.contains("10.1.87.10"));

        const QString netstat = LinuxToolFormat::netstatRows(
            "  sl  local_address rem_address   st\n"
            "   0: 0100007F:3039 00000000:0000 0A 00000000:00000000\n"
            "   1: 0100007F:3039 0100007F:C3A4 01 00000000:00000000\n"
            "   2: 00000000000000000000000001000000:303A 00000000000000000000000000000000:0000 0A 0\n"
            "   3: garbage:zz 1:2 0A\n");
        QVERIFY(netstat.contains("127.0.0.1:12345        0.0.0.0:0              LISTENING"));
        QVERIFY(netstat.contains("127.0.0.1:50084"));
        QCOMPARE(ToolOutput::listenerPids(netstat, 12346), QList<qint64>{0}); // [::1]:12346
        QCOMPARE(netstat.count('\n'), 3);
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
