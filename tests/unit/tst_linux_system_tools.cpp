// The Linux system tools' network jobs: what they ask kv-netcfg and iproute2 for, and the
// listings they answer in the Windows tools' shapes while the tunnel captures.
#include "platform/linux_system_tools.h"
#include "platform/shell.h"
#include "platform/tool_output.h"

#include "await_task.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kProxy = QStringLiteral("/opt/kivo/proxy");
const QString kNetcfg = kProxy + QStringLiteral("/kv-netcfg");

// Answers "ip" queries from a table, kv-netcfg with a chosen code, and records every command.
class ScriptedRunner : public CommandRunner
{
public:
    QHash<QString, QByteArray> outputs; // by the command's argument line
    int netcfgCode = 0;
    QStringList asked;
    QCoro::Task<CommandResult> run(Command command) override
    {
        const QString line = command.arguments.join(u' ');
        if (command.program == kNetcfg) {
            asked << QStringLiteral("netcfg ") + line;
            co_return CommandResult{netcfgCode, {}};
        }
        asked << QFileInfo(command.program).fileName() + u' ' + line;
        co_return CommandResult{0, outputs.value(line)};
    }
    QCoro::Task<ProcessHandle> start(Command) override { throw CommandError("not here"); }
};

const QByteArray kDefaults = "default via 10.87.0.1 dev veth-c metric 0\n"
                             "default via 192.0.2.1 dev wlan0 proto dhcp metric 600\n";
const QByteArray kAddrs = "2: veth-c    inet 10.87.0.2/24 scope global veth-c\n"
                          "3: wlan0    inet 192.0.2.7/24 scope global wlan0\n"
                          "9: kivotun    inet 10.1.87.10/24 scope global kivotun\n";

} // namespace

class TestLinuxSystemTools : public QObject
{
    Q_OBJECT
private slots:
    void captureSetUp_data()
    {
        QTest::addColumn<QByteArray>("defaults");
        QTest::addColumn<int>("netcfgCode");
        QTest::addColumn<QStringList>("netcfg");
        QTest::addColumn<int>("answer");
        const QString tunnelUp = QStringLiteral("netcfg tunnel up kivotun 10.1.87.10 255.255.255.0 10.1.87.1");
        QTest::newRow("the lowest-metric physical default is bypassed")
            << kDefaults << 0
            << QStringList{QStringLiteral("netcfg bypass up 10.87.0.2 10.87.0.1 veth-c"), tunnelUp} << 0;
        QTest::newRow("a default through the tunnel itself is no way out")
            << QByteArray("default via 10.1.87.1 dev kivotun metric 0\ndefault via 192.0.2.1 dev wlan0 metric 600\n") << 0
            << QStringList{QStringLiteral("netcfg bypass up 192.0.2.7 192.0.2.1 wlan0"), tunnelUp} << 0;
        QTest::newRow("no default route: only the capture") << QByteArray() << 0 << QStringList{tunnelUp} << 0;
        // A positive code would pass as success and leave a tunnel that captures nothing.
        QTest::newRow("kv-netcfg without its capability: the step fails")
            << kDefaults << 77 << QStringList{QStringLiteral("netcfg bypass up 10.87.0.2 10.87.0.1 veth-c")} << -1;
    }
    void captureSetUp()
    {
        QFETCH(QByteArray, defaults);
        QFETCH(int, netcfgCode);
        QFETCH(QStringList, netcfg);
        QFETCH(int, answer);
        ScriptedRunner runner;
        runner.outputs.insert("-4 route show default", defaults);
        runner.outputs.insert("-4 -o addr show", kAddrs);
        runner.netcfgCode = netcfgCode;
        Shell shell(runner);
        LinuxSystemTools tools(shell, ProxyFolder(kProxy));
        QCOMPARE(awaitTask(tools.setAdapterAddress("kivotun", "10.1.87.10", "255.255.255.0", "10.1.87.1", 3)), answer);
        QCOMPARE(runner.asked.filter(QStringLiteral("netcfg ")), netcfg);
    }

    void dnsAndFlush_data()
    {
        QTest::addColumn<int>("netcfgCode");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<int>("dns");
        QTest::addColumn<QStringList>("flush");
        QTest::newRow("no systemd-resolved: nothing to flush") << 0 << false << 0 << QStringList();
        QTest::newRow("systemd-resolved runs: its cache is flushed")
            << 0 << true << 0 << QStringList{QStringLiteral("resolvectl flush-caches")};
        QTest::newRow("the rule cannot be set: -1") << 1 << false << -1 << QStringList();
    }
    void dnsAndFlush()
    {
        QFETCH(int, netcfgCode);
        QFETCH(bool, resolved);
        QFETCH(int, dns);
        QFETCH(QStringList, flush);
        QTemporaryDir run;
        const QString socket = run.filePath("io.systemd.Resolve");
        if (resolved)
            QFile(socket).open(QIODevice::WriteOnly);
        ScriptedRunner runner;
        runner.netcfgCode = netcfgCode;
        Shell shell(runner);
        LinuxSystemTools tools(shell, ProxyFolder(kProxy), "/proc", run.path(), socket);
        QCOMPARE(awaitTask(tools.setAdapterDns("kivotun", "127.0.0.1")), dns);
        QCOMPARE(runner.asked, QStringList{QStringLiteral("netcfg dns up kivotun")});
        runner.asked.clear();
        QCOMPARE(awaitTask(tools.flushDns()), 0);
        QCOMPARE(runner.asked, flush);
    }

    void teardown_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QByteArray>("rules");
        QTest::addColumn<QByteArray>("table87");
        QTest::addColumn<QStringList>("netcfg");
        const QStringList capture{QStringLiteral("netcfg tunnel down kivotun 10.1.87.10 255.255.255.0 10.1.87.1"),
                                  QStringLiteral("netcfg dns down kivotun")};
        QTest::newRow("the tunnel's default: capture, DNS rule and bypass go")
            << "0.0.0.0" << QByteArray("87:\tfrom 10.87.0.2 lookup 87\n") << QByteArray("default via 10.87.0.1 dev veth-c \n")
            << capture + QStringList{QStringLiteral("netcfg bypass down 10.87.0.2 10.87.0.1 veth-c")};
        QTest::newRow("no bypass rule in force") << "0.0.0.0" << QByteArray() << QByteArray() << capture;
        QTest::newRow("a rule whose table went with its device")
            << "0.0.0.0" << QByteArray("87:\tfrom 10.87.0.2 lookup 87\n") << QByteArray()
            << capture + QStringList{QStringLiteral("netcfg bypass down 10.87.0.2 10.87.0.2 lo")};
        QTest::newRow("someone else's rule at that priority is not ours")
            << "0.0.0.0" << QByteArray("87:\tfrom all fwmark 0x1 lookup 87\n") << QByteArray() << capture;
        QTest::newRow("a host route") << "198.18.0.10" << QByteArray() << QByteArray()
                                      << QStringList{QStringLiteral("netcfg route delete 198.18.0.10 10.1.87.1")};
    }
    void teardown()
    {
        QFETCH(QString, destination);
        QFETCH(QByteArray, rules);
        QFETCH(QByteArray, table87);
        QFETCH(QStringList, netcfg);
        ScriptedRunner runner;
        runner.outputs.insert("-4 rule show priority 87", rules);
        runner.outputs.insert("-4 route show table 87", table87);
        Shell shell(runner);
        LinuxSystemTools tools(shell, ProxyFolder(kProxy));
        QCOMPARE(awaitTask(tools.deleteRoute(destination, "10.1.87.1")), 0);
        QCOMPARE(runner.asked.filter(QStringLiteral("netcfg ")), netcfg);
    }

    // The transparent mode trusts a SOCKS port only under the id of the kv-ss-local it started,
    // whose own child (ss-local) is the one listening.
    void listenersUnderTheirOwner()
    {
        QTemporaryDir root;
        const QString proc = root.filePath("proc");
        const QString folder = root.filePath("proxy");
        QDir().mkpath(folder);
        QFile(folder + "/kv-ss-local").open(QIODevice::WriteOnly);
        const auto process = [&](const QString &pid, const QString &parent, const QString &exe, const QString &inode) {
            QDir().mkpath(proc + u'/' + pid + "/fd");
            QFile stat(proc + u'/' + pid + "/stat");
            stat.open(QIODevice::WriteOnly);
            stat.write(QStringLiteral("%1 (a b) S %2 1 1\n").arg(pid, parent).toLatin1());
            QFile::link(exe, proc + u'/' + pid + "/exe");
            if (!inode.isEmpty())
                QFile::link("socket:[" + inode + "]", proc + u'/' + pid + "/fd/3");
        };
        process("41", "1", folder + "/kv-ss-local", {});
        process("42", "41", "/usr/bin/ss-local", "9001");   // the helper's child: reported as 41
        process("77", "1", "/usr/bin/stranger", "9002");    // anyone else: under its own id
        QDir().mkpath(proc + "/net");
        QFile tcp(proc + "/net/tcp");
        tcp.open(QIODevice::WriteOnly);
        tcp.write("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
                  "   0: 0100007F:3039 00000000:0000 0A 00000000:00000000 00:00000000 00000000  0 0 9001 1\n"
                  "   1: 0100007F:303A 00000000:0000 0A 00000000:00000000 00:00000000 00000000  0 0 9002 1\n"
                  "   2: 0100007F:303B 00000000:0000 0A 00000000:00000000 00:00000000 00000000  0 0 9003 1\n");
        tcp.close();
        ScriptedRunner runner;
        Shell shell(runner);
        LinuxSystemTools tools(shell, ProxyFolder(folder), proc, root.path());
        const QString table = awaitTask(tools.tcpTable());
        QCOMPARE(ToolOutput::listenerPids(table, 12345), QList<qint64>{41});
        QCOMPARE(ToolOutput::listenerPids(table, 12346), QList<qint64>{77});
        QCOMPARE(ToolOutput::listenerPids(table, 12347), QList<qint64>{0});
    }

    void routeRowsWhileCapturing_data()
    {
        QTest::addColumn<QString>("routes");
        QTest::addColumn<std::optional<QString>>("best");
        QTest::addColumn<std::optional<QString>>("prepared");
        const QString physical = QStringLiteral("default via 10.87.0.1 dev veth-c metric 0\n");
        QTest::newRow("both halves beat a metric-0 default")
            << physical + "0.0.0.0/1 via 10.1.87.1 dev kivotun\n128.0.0.0/1 via 10.1.87.1 dev kivotun\n"
            << std::optional<QString>("10.1.87.1") << std::optional<QString>("10.87.0.1");
        QTest::newRow("one half alone captures half: no default") << physical + "0.0.0.0/1 via 10.1.87.1 dev kivotun\n"
                                                                  << std::optional<QString>("10.87.0.1")
                                                                  << std::optional<QString>("10.87.0.1");
        QTest::newRow("no capture") << physical << std::optional<QString>("10.87.0.1") << std::optional<QString>("10.87.0.1");
    }
    void routeRowsWhileCapturing()
    {
        QFETCH(QString, routes);
        QFETCH(std::optional<QString>, best);
        QFETCH(std::optional<QString>, prepared);
        const QString rows = LinuxToolFormat::routePrintRows(routes, QString::fromLatin1(kAddrs));
        QCOMPARE(ToolOutput::bestDefaultGateway(rows), best);
        // Reading the gateway again while connected still finds the physical one.
        QCOMPARE(ToolOutput::defaultGateway(rows, "10.1.87.1"), prepared);
        QCOMPARE(ToolOutput::defaultRouteInterface(rows, "10.87.0.1"), std::optional<QString>("10.87.0.2"));
    }
};

QTEST_GUILESS_MAIN(TestLinuxSystemTools)
#include "tst_linux_system_tools.moc"
