// Windows command lines of the system tools and the helpers, and the readers of their output
// on real Windows listings.
#include "platform/helper_commands.h"
#include "platform/shell.h"
#include "platform/tool_output.h"
#include "platform/windows_system_tools.h"
#include "models/profile.h"

#include <QFile>
#include <QTest>

namespace {

// Answers every command with one canned output and records what was asked.
class CannedRunner : public CommandRunner
{
public:
    QByteArray output;
    QList<Command> commands;
    QCoro::Task<CommandResult> run(Command command) override
    {
        commands << command;
        co_return CommandResult{0, output};
    }
    QCoro::Task<ProcessHandle> start(Command) override { throw CommandError("not here"); }
};

QString fixture(const QString &name)
{
    QFile file(QStringLiteral(KIVO_SOURCE_DIR "/tests/fixtures/windows/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    const QByteArray bytes = file.readAll();
    return QString::fromLatin1(bytes); // as the runner hands tool output over, NULs included
}

const QString kSystemDir = QStringLiteral("C:\\WINDOWS\\system32");

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestSystemCommands : public QObject
{
    Q_OBJECT
private slots:
    void windowsTools_data()
    {
        QTest::addColumn<QByteArray>("tasklist");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("kivo.exe listed: the system directory") << QByteArray("kivo.exe  9316 Console")
                                                               << QStringLiteral("C:\\WINDOWS\\system32\\");
        QTest::newRow("not listed: the fixed directory") << QByteArray("explorer.exe 6120")
                                                         << QStringLiteral("c:\\windows\\system32\\");
    }
    void windowsTools()
    {
        QFETCH(QByteArray, tasklist);
        QFETCH(QString, prefix);
        CannedRunner runner;
        runner.output = tasklist;
        Shell shell(runner);
        WindowsSystemTools tools(shell, kSystemDir);
        QCOMPARE(tools.cmdPrefix(), QStringLiteral("C:\\WINDOWS\\system32\\")); // before the answer
        QCoro::waitFor(tools.detectPrefix());
        QCOMPARE(runner.commands.first().text(), QStringLiteral("C:\\WINDOWS\\system32\\tasklist"));
        QCOMPARE(tools.cmdPrefix(), prefix);

        const QList<std::pair<Command, QString>> expected{
            {tools.netstatCommand(), "netstat -aon -p tcp"},
            {tools.taskkillCommand("kv-ss-local.exe"), "taskkill /f /t /im kv-ss-local.exe"},
            {tools.taskkillCommand("kv-tun2socks.exe"), "taskkill /f /t /im kv-tun2socks.exe"},
            {tools.routePrintCommand(), "route print -4"},
            {tools.routeAddCommand("203.0.113.7", "192.168.1.1"), "route add 203.0.113.7 192.168.1.1"},
            {tools.routeDeleteCommand("0.0.0.0", "10.1.87.1"), "route delete 0.0.0.0 10.1.87.1"},
            {tools.ipconfigCommand(), "ipconfig"},
            {tools.ipconfigCommand("/flushdns"), "ipconfig /flushdns"},
            {tools.ipconfigCommand("/displaydns"), "ipconfig /displaydns"},
            {tools.setAddressCommand("kivotun", "10.1.87.10", "255.255.255.0", "10.1.87.1", 3),
             "netsh interface ip set address kivotun static 10.1.87.10 255.255.255.0 10.1.87.1 3"},
            {tools.setDnsCommand("kivotun", "127.0.0.1"), "netsh interface ip set dnsserver kivotun static address=127.0.0.1"},
        };
        for (const auto &[command, line] : expected)
            QCOMPARE(command.text(), prefix + line);
    }

    void helperCommands()
    {
        const HelperCommands helpers(ProxyFolder(QStringLiteral("/opt/kivo/proxy")));
        const QString dir = QStringLiteral("/opt/kivo/proxy/");
        const Profile profile(QStringLiteral("ssr://x"), QStringLiteral("203.0.113.7"), QStringLiteral("8443"),
                              QStringLiteral("aes-256-cfb"), QStringLiteral("p w;$(rm -rf ~)\""),
                              QStringLiteral("origin"), QString(), QStringLiteral("plain"), QString(), 0);
        const Command ssLocal = helpers.ssLocal(profile, 12345);
        QCOMPARE(ssLocal.program, dir + "kv-ss-local");
        // The password stays one argument whatever it contains; empty parameters are still passed.
        QCOMPARE(ssLocal.arguments,
                 QStringList({"-s", "203.0.113.7", "-p", "8443", "-k", "p w;$(rm -rf ~)\"", "-m", "aes-256-cfb",
                              "-O", "origin", "-G", "", "-o", "plain", "-g", "", "-b", "127.0.0.1", "-l", "12345"}));
        // Shared with the local network: every interface.
        QCOMPARE(helpers.ssLocal(profile, 12345, true).arguments.mid(16, 2), QStringList({"-b", "0.0.0.0"}));

        QCOMPARE(helpers.tun2socks(12345).text(),
                 dir + "kv-tun2socks -loglevel error -device tun://kivotun -proxy socks5://127.0.0.1:12345");
        QCOMPARE(helpers.dnsForwarder().text(), dir + "kv-dns4warder -f " + dir + "dnsconfig");
        QCOMPARE(helpers.sysproxyGlobal(12343).text(), dir + "sysproxy global 127.0.0.1:12343");
        QCOMPARE(helpers.sysproxyPac("http://127.0.0.1:12344/gfwlist.pac").text(),
                 dir + "sysproxy pac http://127.0.0.1:12344/gfwlist.pac");
        QCOMPARE(helpers.sysproxyNone().text(), dir + "sysproxy set 1 \"\"");
        QCOMPARE(helpers.sysproxyNone().arguments, QStringList({"set", "1", ""}));
        // The user's own values, each one argument, empty ones included.
        QCOMPARE(helpers.sysproxySet(3, "10.0.0.1:3128", "<local>;*.corp example", "").arguments,
                 QStringList({"set", "3", "10.0.0.1:3128", "<local>;*.corp example", ""}));
        QCOMPARE(helpers.sysproxyQuery().text(), dir + "sysproxy query");
    }

    void netstatListing()
    {
        const QString listing = fixture("netstat_aon_tcp.txt");
        QVERIFY(ToolOutput::mentionsPort(listing, 12343));
        QVERIFY(!ToolOutput::mentionsPort(listing, 12344));
        QVERIFY(ToolOutput::mentionsPort(listing, 50212));
        QCOMPARE(ToolOutput::listenerPids(listing, 12345), QList<qint64>{10244});
        QCOMPARE(ToolOutput::listenerPids(listing, 12343), QList<qint64>{9316});
        QVERIFY(ToolOutput::listenerPids(listing, 1234).isEmpty()); // ":12343" is not port 1234
        QVERIFY(ToolOutput::listenerPids(listing, 50212).isEmpty()); // connections, no listener

        // The port only as the far end of a connection: busy for the search, but nobody listens.
        const QString foreign = fixture("netstat_aon_tcp_foreign_only.txt");
        QVERIFY(ToolOutput::mentionsPort(foreign, 12345));
        QVERIFY(foreign.contains(":12345 "));
        QVERIFY(ToolOutput::listenerPids(foreign, 12345).isEmpty());
        QCOMPARE(ToolOutput::listenerPids(foreign, 135), (QList<qint64>{1076, 1076})); // IPv4 and IPv6

        // Windows in another language translates the state; the foreign address still tells.
        QCOMPARE(ToolOutput::listenerPids("  TCP    127.0.0.1:12345        0.0.0.0:0              ABH\u00d6REN         10244\r\n", 12345),
                 QList<qint64>{10244});
    }

    void routeListing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<std::optional<QString>>("gateway"); // the physical default
        QTest::addColumn<std::optional<QString>>("interface");
        QTest::addColumn<std::optional<QString>>("best");
        QTest::addColumn<QStringList>("nodeRoute"); // gateways of the host route to 203.0.113.7
        const std::optional<QString> none;
        QTest::newRow("physical network only") << "route_print_4.txt" << std::optional<QString>("192.168.1.1")
                                               << std::optional<QString>("192.168.1.23")
                                               << std::optional<QString>("192.168.1.1") << QStringList();
        QTest::newRow("tunnel up, its default listed first")
            << "route_print_4_tunnel.txt" << std::optional<QString>("192.168.1.1")
            << std::optional<QString>("192.168.1.23") << std::optional<QString>("10.1.87.1")
            << QStringList{"192.168.1.1"};
        QTest::newRow("no default route") << "route_print_4_no_default.txt" << none << none << none << QStringList();
    }
    void routeListing()
    {
        QFETCH(QString, file);
        QFETCH(std::optional<QString>, gateway);
        QFETCH(std::optional<QString>, interface);
        QFETCH(std::optional<QString>, best);
        QFETCH(QStringList, nodeRoute);
        const QString table = fixture(file);
        QCOMPARE(ToolOutput::defaultGateway(table, "10.1.87.1"), gateway);
        QCOMPARE(ToolOutput::defaultRouteInterface(table, "192.168.1.1"), interface);
        QCOMPARE(ToolOutput::bestDefaultGateway(table), best);
        QCOMPARE(ToolOutput::hostRouteGateways(table, "203.0.113.7"), nodeRoute);
    }

    // The gateway is compared as text, not used as a pattern; persistent routes are not active.
    void routeRows()
    {
        const QString table = fixture("route_print_4_tunnel.txt");
        QCOMPARE(ToolOutput::defaultRouteInterface(table, "192x168x1x1"), std::nullopt);
        QCOMPARE(ToolOutput::defaultRouteInterface(table, "0.1.87.1"), std::nullopt);
        QCOMPARE(ToolOutput::defaultRouteInterface(table, "10.1.87.1"), std::optional<QString>("10.1.87.10"));
        const auto rows = ToolOutput::routeRows(table);
        QCOMPARE(rows.size(), 20);
        QCOMPARE(std::count_if(rows.begin(), rows.end(), [](const auto &row) { return row.metric == 3; }), 0);
        // Two defaults of equal metric through different gateways: neither surely wins.
        const QString tie = "          0.0.0.0          0.0.0.0        10.1.87.1       10.1.87.10     25\r\n"
                            "          0.0.0.0          0.0.0.0      192.168.1.1     192.168.1.23     25\r\n";
        QCOMPARE(ToolOutput::bestDefaultGateway(tie), std::nullopt);
    }

    void adapterAndTaskListings()
    {
        QVERIFY(ToolOutput::listsAdapter(fixture("ipconfig.txt"), "kivotun"));
        QVERIFY(ToolOutput::listsAdapter(fixture("ipconfig_kivotun_appeared.txt"), "kivotun"));
        QVERIFY(!ToolOutput::listsAdapter(fixture("ipconfig_before_kivotun.txt"), "kivotun"));
        QVERIFY(!ToolOutput::listsAdapter(fixture("route_print_4.txt"), "kivotun"));
        QVERIFY(ToolOutput::listsImage(fixture("tasklist.txt"), "kivo.exe"));
        QVERIFY(!ToolOutput::listsImage(fixture("tasklist.txt"), "kv-tun2socks.exe"));
    }

    void sysproxyQuery_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("pac");
        QTest::newRow("global, trailing space") << "sysproxy_query_global.bin" << true << 3 << "127.0.0.1:12343" << "";
        QTest::newRow("pac, trailing CR") << "sysproxy_query_pac.bin" << true << 5 << "127.0.0.1:12343"
                                          << "http://127.0.0.1:12344/gfwlist.pac";
        QTest::newRow("three lines") << "sysproxy_query_three_lines.bin" << false << 3 << "127.0.0.1:12343" << "";
    }
    void sysproxyQuery()
    {
        QFETCH(QString, file);
        QFETCH(bool, complete);
        QFETCH(int, flag);
        QFETCH(QString, server);
        QFETCH(QString, pac);
        const auto status = ToolOutput::parseSysproxyQuery(fixture(file));
        QCOMPARE(status.complete(), complete);
        QCOMPARE(status.flag(), std::optional<int>(flag));
        QCOMPARE(status.server(), server);
        QCOMPARE(status.pacAddress(), pac);
    }

    void sysproxyFlag_data()
    {
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<std::optional<int>>("flag");
        QTest::newRow("number") << "5" << std::optional<int>(5);
        QTest::newRow("padded") << " 3 \r" << std::optional<int>(3);
        QTest::newRow("word") << "auto" << std::optional<int>();
        QTest::newRow("hex") << "0x3" << std::optional<int>();
        QTest::newRow("empty") << "" << std::optional<int>();
        QTest::newRow("overflow") << "99999999999" << std::optional<int>();
    }
    void sysproxyFlag()
    {
        QFETCH(QString, firstLine);
        QFETCH(std::optional<int>, flag);
        QCOMPARE(ToolOutput::parseSysproxyQuery(firstLine + "\na\nb\nc\n").flag(), flag);
    }

    // Any output shape gives an answer.
    void garbage()
    {
        QByteArray binary(1 << 20, '\0');
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 7919) & 0xff);
        const QString huge = QString(200000, u'0') + QStringLiteral(".0.0.0 ") + QString::fromLatin1(binary);
        for (const QString &text : {QString(), QString::fromLatin1(binary), huge, QString(300000, u'\n')}) {
            ToolOutput::defaultGateway(text, "10.1.87.1");
            ToolOutput::defaultRouteInterface(text, "1.2.3.4");
            ToolOutput::bestDefaultGateway(text);
            ToolOutput::hostRouteGateways(text, "1.2.3.4");
            ToolOutput::mentionsPort(text, 12343);
            ToolOutput::listenerPids(text, 12343);
            const auto status = ToolOutput::parseSysproxyQuery(text);
            status.flag();
            status.server();
            status.pacAddress();
        }
        QVERIFY(ToolOutput::splitLines(QString()).isEmpty());
        QCOMPARE(ToolOutput::splitLines("a\r\nb\rc\n"), QStringList({"a", "b", "c"}));
    }
};

QTEST_GUILESS_MAIN(TestSystemCommands)
#include "tst_system_commands.moc"
