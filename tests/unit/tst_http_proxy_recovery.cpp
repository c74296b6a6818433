// The start-up reset of a system proxy left on a local port by a client that died connected.
#include "await_task.h"
#include "test_support.h"

#include "platform/helper_commands.h"
#include "platform/shell.h"
#include "proxy/system_proxy_recovery.h"

#include <QFile>
#include <QTest>

namespace {

// sysproxy with a fixed query answer; records the other calls.
class FakeSysproxy : public CommandRunner
{
public:
    QByteArray answer;
    QStringList calls;
    QCoro::Task<CommandResult> run(Command command) override
    {
        if (command.arguments.value(0) == u"query")
            co_return CommandResult{0, answer};
        calls << command.arguments.join(u' ');
        co_return CommandResult{0, {}};
    }
    QCoro::Task<ProcessHandle> start(Command) override { throw CommandError("not here"); }
};

QByteArray windowsFixture(const QString &name)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("tests/fixtures/windows/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

class TestHttpProxyRecovery : public QObject
{
    Q_OBJECT
private slots:
    void pointsAtLocalProxy_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("ours");
        QTest::newRow("proxy on the first port") << "3\n127.0.0.1:12343\n<local>\n\n" << true;
        QTest::newRow("proxy on the last port") << "3\n127.0.0.1:19999 \r\n<local>\n\n" << true;
        QTest::newRow("PAC on the last port") << "5\n\n\nhttp://127.0.0.1:20000/gfwlist.pac\r\n" << true;
        QTest::newRow("proxy and PAC bits") << "7\n10.0.0.1:8080\n\nhttp://127.0.0.1:12344/gfwlist.pac\n" << true;
        QTest::newRow("direct, stale server left") << "1\n127.0.0.1:12343\n\n\n" << false;
        QTest::newRow("proxy below the range") << "3\n127.0.0.1:12342\n\n\n" << false;
        QTest::newRow("proxy above the range") << "3\n127.0.0.1:20000\n\n\n" << false;
        QTest::newRow("PAC on the HTTP port's first slot") << "5\n\n\nhttp://127.0.0.1:12343/gfwlist.pac\n" << false;
        QTest::newRow("another host") << "3\n192.168.1.5:12343\n\n\n" << false;
        QTest::newRow("another PAC file") << "5\n\n\nhttp://127.0.0.1:12344/proxy.pac\n" << false;
        QTest::newRow("flag not a number") << "auto\n127.0.0.1:12343\n\n\n" << false;
        QTest::newRow("three lines") << "3\n127.0.0.1:12343\n<local>\n" << false;
    }
    void pointsAtLocalProxy()
    {
        QFETCH(QString, query);
        QFETCH(bool, ours);
        QCOMPARE(::pointsAtLocalProxy(ToolOutput::parseSysproxyQuery(query)), ours);
    }

    void reset_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("connectionUp");
        QTest::addColumn<bool>("reset");
        QTest::newRow("Windows answer, proxy left on 12343") << windowsFixture("sysproxy_query_global.bin") << false << true;
        QTest::newRow("Windows answer, PAC left on 12344") << windowsFixture("sysproxy_query_pac.bin") << false << true;
        QTest::newRow("a connection is up") << windowsFixture("sysproxy_query_global.bin") << true << false;
        QTest::newRow("the user's own proxy") << QByteArray("3\r\n10.0.0.1:3128\r\n<local>\r\n\r\n") << false << false;
        QTest::newRow("no answer") << QByteArray() << false << false;
    }
    void reset()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, connectionUp);
        QFETCH(bool, reset);
        FakeSysproxy runner;
        runner.answer = answer;
        Shell shell(runner);
        const HelperCommands helpers(ProxyFolder(QStringLiteral("/opt/kivo/proxy")));
        QCOMPARE(awaitTask(resetStaleSystemProxy(shell, helpers, [=] { return connectionUp; })), reset);
        QCOMPARE(runner.calls, reset ? QStringList{"set 1 "} : QStringList());
    }

    // A connection that comes up while the answer is awaited is left alone.
    void connectionUpMeanwhile()
    {
        FakeSysproxy runner;
        runner.answer = windowsFixture("sysproxy_query_global.bin");
        Shell shell(runner);
        const HelperCommands helpers(ProxyFolder(QStringLiteral("/opt/kivo/proxy")));
        int asked = 0;
        QVERIFY(!awaitTask(resetStaleSystemProxy(shell, helpers, [&asked] { return ++asked > 1; })));
        QCOMPARE(asked, 2);
        QVERIFY(runner.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestHttpProxyRecovery)
#include "tst_http_proxy_recovery.moc"
