// kv-netcfg: the command lines it accepts, the iproute2 runs they stand for, and the program's
// refusal of everything else before any capability is used.
#include "netcfg_plan.h"

#include <QProcess>
#include <QTest>

namespace {

std::vector<std::string> words(const QString &line)
{
    std::vector<std::string> out;
    for (const QString &word : line.split(u' '))
        out.push_back(word.toStdString());
    return out;
}

netcfg::Facts facts(bool ipv6 = true, bool resolved = false)
{
    netcfg::Facts f;
    f.ipv6 = ipv6;
    f.resolved = resolved;
    f.interfaceExists = [](const std::string &name) { return name == "eth0"; };
    return f;
}

QStringList lines(const std::vector<netcfg::Step> &steps)
{
    QStringList out;
    for (const netcfg::Step &step : steps) {
        QStringList argv;
        for (const std::string &arg : step.argv)
            argv << QString::fromStdString(arg);
        out << argv.join(u' ');
    }
    return out;
}

} // namespace

class TestNetcfg : public QObject
{
    Q_OBJECT
private slots:
    void refused_data()
    {
        QTest::addColumn<QStringList>("args");
        const auto row = [](const char *name, QStringList args) { QTest::newRow(name) << args; };
        row("nothing", {});
        row("unknown job", {"link", "up", "kivotun"});
        row("another tunnel device", {"tunnel", "up", "eth0", "10.1.87.10", "255.255.255.0", "10.1.87.1"});
        row("tunnel device with a suffix", {"dns", "up", "kivotun0"});
        row("dns for another device", {"dns", "down", "eth0"});
        row("bypass through the tunnel", {"bypass", "up", "10.0.0.2", "10.0.0.1", "kivotun"});
        row("bypass device that does not exist", {"bypass", "up", "10.0.0.2", "10.0.0.1", "eth9"});
        row("bypass device that is an option", {"bypass", "down", "10.0.0.2", "10.0.0.1", "-force"});
        row("semicolon", {"route", "add", "1.2.3.4;reboot", "10.0.0.1"});
        row("semicolon alone", {"route", "add", ";", "10.0.0.1"});
        row("empty value", {"route", "add", "", "10.0.0.1"});
        row("octet above 255", {"route", "add", "300.1.1.1", "10.0.0.1"});
        row("host name", {"route", "add", "node.kivo.test", "10.0.0.1"});
        row("IPv6", {"route", "add", "2001:db8::1", "10.0.0.1"});
        row("prefix length", {"route", "add", "1.2.3.0/24", "10.0.0.1"});
        row("three octets", {"route", "delete", "1.2.3", "10.0.0.1"});
        row("five octets", {"route", "delete", "1.2.3.4.5", "10.0.0.1"});
        row("leading zero", {"route", "add", "010.1.1.1", "10.0.0.1"});
        row("space inside", {"route", "add", "1.2.3.4 ", "10.0.0.1"});
        row("an option as gateway", {"route", "add", "1.2.3.4", "-f"});
        row("route replace", {"route", "replace", "1.2.3.4", "10.0.0.1"});
        row("extra argument", {"route", "add", "1.2.3.4", "10.0.0.1", "table", "main"});
        row("holes in the mask", {"tunnel", "up", "kivotun", "10.1.87.10", "255.0.255.0", "10.1.87.1"});
        row("zero mask", {"tunnel", "up", "kivotun", "10.1.87.10", "0.0.0.0", "10.1.87.1"});
        row("sideways", {"tunnel", "sideways", "kivotun", "10.1.87.10", "255.255.255.0", "10.1.87.1"});
    }
    void refused()
    {
        QFETCH(QStringList, args);
        std::vector<std::string> argv;
        for (const QString &arg : args)
            argv.push_back(arg.toStdString());
        QVERIFY(!netcfg::plan(argv, facts()));

        // The program itself refuses before it asks for its capability.
        QProcess program;
        program.start(QStringLiteral(KIVO_PROXY_DIR "/kv-netcfg"), args);
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(program.readAllStandardError().contains("refused"));
    }

    void steps_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<QStringList>("runs");
        const QString ip = QStringLiteral("/usr/sbin/ip ");
        QTest::newRow("host route") << "route add 198.18.0.10 10.87.0.1" << true << false
                                    << QStringList{ip + "-4 route add 198.18.0.10/32 via 10.87.0.1"};
        QTest::newRow("tunnel up with IPv6")
            << "tunnel up kivotun 10.1.87.10 255.255.255.0 10.1.87.1" << true << false
            << QStringList{ip + "-4 addr replace 10.1.87.10/24 dev kivotun", ip + "link set kivotun up",
                           ip + "-4 route replace 0.0.0.0/1 via 10.1.87.1 dev kivotun",
                           ip + "-4 route replace 128.0.0.0/1 via 10.1.87.1 dev kivotun",
                           ip + "-6 route replace ::/1 dev kivotun", ip + "-6 route replace 8000::/1 dev kivotun"};
        QTest::newRow("tunnel down without IPv6")
            << "tunnel down kivotun 10.1.87.10 255.255.255.0 10.1.87.1" << false << false
            << QStringList{ip + "-4 route delete 0.0.0.0/1 via 10.1.87.1 dev kivotun",
                           ip + "-4 route delete 128.0.0.0/1 via 10.1.87.1 dev kivotun"};
        QTest::newRow("dns up") << "dns up kivotun" << true << false
                                << QStringList{ip + "-4 rule delete priority 88", ip + "-4 route flush table 88",
                                               ip + "-4 route replace default dev kivotun table 88",
                                               ip + "-4 rule add priority 88 ipproto udp dport 53 lookup 88"};
        QTest::newRow("dns up beside systemd-resolved")
            << "dns up kivotun" << true << true
            << QStringList{ip + "-4 rule delete priority 88", ip + "-4 route flush table 88",
                           "/usr/bin/resolvectl revert kivotun", ip + "-4 route replace default dev kivotun table 88",
                           ip + "-4 rule add priority 88 ipproto udp dport 53 lookup 88",
                           "/usr/bin/resolvectl dns kivotun 10.1.87.1", "/usr/bin/resolvectl domain kivotun ~.",
                           "/usr/bin/resolvectl default-route kivotun yes"};
        QTest::newRow("bypass up") << "bypass up 10.87.0.2 10.87.0.1 eth0" << true << false
                                   << QStringList{ip + "-4 rule delete priority 87", ip + "-4 route flush table 87",
                                                  ip + "-4 route replace default via 10.87.0.1 dev eth0 table 87",
                                                  ip + "-4 rule add priority 87 from 10.87.0.2 lookup 87"};
        // The physical device may be gone (unplugged) by the time the rule is taken down.
        QTest::newRow("bypass down, device gone") << "bypass down 10.87.0.2 10.87.0.1 usb0" << true << false
                                                  << QStringList{ip + "-4 rule delete priority 87",
                                                                 ip + "-4 route flush table 87"};
    }
    void steps()
    {
        QFETCH(QString, line);
        QFETCH(bool, ipv6);
        QFETCH(bool, resolved);
        QFETCH(QStringList, runs);
        const auto plan = netcfg::plan(words(line), facts(ipv6, resolved));
        QVERIFY(plan);
        QCOMPARE(lines(*plan), runs);
    }
};

QTEST_GUILESS_MAIN(TestNetcfg)
#include "tst_netcfg.moc"
