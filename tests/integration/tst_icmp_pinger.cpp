// Echoes to loopback only, with each method the system may offer. Run as it is, the test uses
// what this machine allows (here: no ICMP datagram sockets, raw ones as root). Run by
// testing/netns/kivo-pingns, it is in a network namespace of its own that admits datagram
// sockets and whose echo replies it may switch off.
#include "await_task.h"

#include "platform/linux_icmp_pinger.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QtTest>

using namespace std::chrono_literals;
using Method = LinuxIcmpPinger::Method;
Q_DECLARE_METATYPE(Method)

namespace {
bool inOwnNamespace()
{
    return qEnvironmentVariableIsSet("KIVO_PING_NAMESPACE");
}

QByteArray pingGroupRange()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().simplified() : QByteArray("?");
}

bool hasIpv6Loopback()
{
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address == QHostAddress::LocalHostIPv6)
            return true;
    }
    return false;
}

// Switches the namespace's echo replies off while it lives (only in a namespace of our own).
class SilentEchoes
{
public:
    SilentEchoes() { write("1"); }
    ~SilentEchoes() { write("0"); }

private:
    static void write(const char *value)
    {
        QFile file(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"));
        if (file.open(QIODevice::WriteOnly))
            file.write(value);
    }
};

int closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}
} // namespace

class TestIcmpPinger : public QObject
{
    Q_OBJECT

    // Skips unless this process may use method.
    static bool usable(Method method)
    {
        if (LinuxIcmpPinger::allowed(method))
            return true;
        const QByteArray why = method == Method::Datagram ? "ICMP datagram sockets refused, ping_group_range "
                                                                + pingGroupRange()
                                                          : QByteArray("raw ICMP sockets need CAP_NET_RAW");
        QTest::qSkip(why.constData(), __FILE__, __LINE__);
        return false;
    }

private slots:
    void initTestCase()
    {
        qInfo() << (inOwnNamespace() ? "in a namespace of its own" : "in the machine's namespace")
                << "ping_group_range" << pingGroupRange();
    }

    // A real echo answered by the loopback interface.
    void echoesLoopback_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<QString>("host");
        for (const auto &[name, method] : {std::pair{"datagram", Method::Datagram}, std::pair{"raw", Method::Raw}}) {
            QTest::addRow("%s, IPv4", name) << method << QStringLiteral("127.0.0.1");
            QTest::addRow("%s, IPv6", name) << method << QStringLiteral("::1");
            QTest::addRow("%s, by name", name) << method << QStringLiteral("localhost");
        }
    }
    void echoesLoopback()
    {
        QFETCH(Method, method);
        QFETCH(QString, host);
        if (!usable(method))
            return;
        if (host == QStringLiteral("::1") && !hasIpv6Loopback())
            QSKIP("no IPv6 loopback address here");
        LinuxIcmpPinger pinger({method});
        QCOMPARE(pinger.method(), std::optional(method));
        for (int i = 0; i < 3; ++i) { // successive echoes are told apart by their sequence
            const std::optional<qint64> reply = awaitTask(pinger.echo(host));
            QVERIFY(reply);
            QVERIFY2(*reply >= 0 && *reply < 1000000, qPrintable(QString::number(*reply)));
        }
    }

    // The first method the system allows is taken; with none, every echo fails loudly.
    void fallsBackInOrder()
    {
        QCOMPARE(LinuxIcmpPinger(QList<Method>()).method(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(LinuxIcmpPinger(QList<Method>()).echo("127.0.0.1")));
        const Method icmp = LinuxIcmpPinger::allowed(Method::Datagram) ? Method::Datagram : Method::Raw;
        if (!usable(icmp))
            return;
        QCOMPARE(LinuxIcmpPinger({Method::Datagram, Method::Raw, Method::TcpConnect}).method(), std::optional(icmp));
        if (!LinuxIcmpPinger::allowed(Method::Datagram))
            QCOMPARE(LinuxIcmpPinger({Method::Datagram, Method::TcpConnect}).method(), std::optional(Method::TcpConnect));
    }

    // An echo nobody answers ends unanswered at its time limit, not later.
    void silentHostTimesOut_data()
    {
        QTest::addColumn<Method>("method");
        QTest::newRow("datagram") << Method::Datagram;
        QTest::newRow("raw") << Method::Raw;
    }
    void silentHostTimesOut()
    {
        QFETCH(Method, method);
        if (!inOwnNamespace())
            QSKIP("switching echo replies off needs a network namespace of the test's own (testing/netns/kivo-pingns)");
        if (!usable(method))
            return;
        SilentEchoes silent;
        LinuxIcmpPinger pinger({method}, LinuxIcmpPinger::kTcpPort, 300ms);
        QElapsedTimer stopwatch;
        stopwatch.start();
        QCOMPARE(awaitTask(pinger.echo(QStringLiteral("127.0.0.1"))), std::nullopt);
        QVERIFY2(stopwatch.elapsed() >= 250 && stopwatch.elapsed() < 1000, qPrintable(QString::number(stopwatch.elapsed())));
    }

    // Without ICMP the time of a TCP connect stands in: a listening port answers, a refusal ends
    // the attempt at once, a host without address is an error (no name is looked up: the
    // machine's resolver may be elsewhere).
    void tcpConnectFallback()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        LinuxIcmpPinger listening({Method::TcpConnect}, listener.serverPort());
        QCOMPARE(listening.method(), std::optional(Method::TcpConnect));
        const std::optional<qint64> reply = awaitTask(listening.echo(QStringLiteral("127.0.0.1")));
        QVERIFY(reply && *reply >= 0 && *reply < 1000000);

        LinuxIcmpPinger refused({Method::TcpConnect}, quint16(closedPort()));
        QElapsedTimer stopwatch;
        stopwatch.start();
        QCOMPARE(awaitTask(refused.echo(QStringLiteral("127.0.0.1"))), std::nullopt);
        QVERIFY(stopwatch.elapsed() < 500);

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(listening.echo(QString())));
    }
};

QTEST_GUILESS_MAIN(TestIcmpPinger)
#include "tst_icmp_pinger.moc"
