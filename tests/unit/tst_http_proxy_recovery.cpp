// The user's own system proxy, remembered and put back, and the start-up reset of a system proxy
// left on a local port by a client that died connected.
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
    int fullSetExit = 0; // the exit status of "set" with all four values
    QStringList calls;
    QCoro::Task<CommandResult> run(Command command) override
    {
        if (command.arguments.value(0) == u"query")
            co_return CommandResult{0, answer};
        calls << command.arguments.join(u' ');
        co_return CommandResult{command.arguments.size() == 5 ? fullSetExit : 0, {}};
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

// The settings store's one value, in memory.
struct MemoryStore
{
    std::optional<QString> value;
    UserSystemProxyStore store()
    {
        return {.read = [this] { return value; }, .write = [this](const std::optional<QString> &v) { value = v; }};
    }
};

const QString kUsersProxy = QStringLiteral("3\n10.0.0.1:3128\n<local>;*.corp.example\n");
const QString kUsersPac = QStringLiteral("5\n\n\nhttp://wpad.corp.example/proxy.pac");

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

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

    // The remembered form: four lines, a WinINet proxy type, and not one of ours.
    void rememberedForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("manual proxy with a bypass list") << kUsersProxy << true;
        QTest::newRow("PAC address") << kUsersPac << true;
        QTest::newRow("direct") << "1\n\n\n" << true;
        QTest::newRow("direct plus automatic detection") << "9\n\n\n" << true;
        QTest::newRow("three lines") << "3\n10.0.0.1:3128\n<local>" << false;
        QTest::newRow("five lines") << kUsersProxy + "\n" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("flag not a number") << "manual\n10.0.0.1:3128\n\n" << false;
        QTest::newRow("flag 0") << "0\n\n\n" << false;
        QTest::newRow("flag above the WinINet bits") << "16\n\n\n" << false;
        QTest::newRow("our own proxy") << "3\n127.0.0.1:12343\n<local>\n" << false;
        QTest::newRow("our own PAC address") << "5\n\n\nhttp://127.0.0.1:12344/gfwlist.pac" << false;
    }
    void rememberedForm()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<UserSystemProxy> user = UserSystemProxy::parse(text);
        QCOMPARE(user.has_value(), valid);
        if (user)
            QCOMPARE(user->remembered(), text);
    }

    void reset_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("connectionUp");
        QTest::addColumn<std::optional<QString>>("remembered");
        QTest::addColumn<int>("fullSetExit");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<std::optional<QString>>("rememberedAfter");
        const QByteArray proxyLeft = windowsFixture("sysproxy_query_global.bin");
        const QByteArray pacLeft = windowsFixture("sysproxy_query_pac.bin");
        const std::optional<QString> none;
        QTest::newRow("proxy left on 12343, nothing remembered") << proxyLeft << false << none << 0 << QStringList{"set 1 "} << none;
        QTest::newRow("PAC left on 12344, nothing remembered") << pacLeft << false << none << 0 << QStringList{"set 1 "} << none;
        QTest::newRow("proxy left, the user's proxy remembered")
            << proxyLeft << false << std::optional(kUsersProxy) << 0
            << QStringList{"set 3 10.0.0.1:3128 <local>;*.corp.example "} << none;
        QTest::newRow("PAC left, the user's PAC remembered")
            << pacLeft << false << std::optional(kUsersPac) << 0
            << QStringList{"set 5   http://wpad.corp.example/proxy.pac"} << none;
        QTest::newRow("malformed remembered value") << proxyLeft << false << std::optional<QString>("3\n10.0.0.1") << 0
                                                    << QStringList{"set 1 "} << none;
        QTest::newRow("putting it back fails") << proxyLeft << false << std::optional(kUsersProxy) << 1
                                               << QStringList{"set 3 10.0.0.1:3128 <local>;*.corp.example ", "set 1 "}
                                               << none;
        QTest::newRow("a connection is up") << proxyLeft << true << std::optional(kUsersProxy) << 0 << QStringList()
                                            << std::optional(kUsersProxy);
        QTest::newRow("the user's own proxy") << QByteArray("3\r\n10.0.0.1:3128\r\n<local>\r\n\r\n") << false
                                              << std::optional(kUsersProxy) << 0 << QStringList() << std::optional(kUsersProxy);
        QTest::newRow("no answer") << QByteArray() << false << none << 0 << QStringList() << none;
    }
    void reset()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, connectionUp);
        QFETCH(std::optional<QString>, remembered);
        QFETCH(int, fullSetExit);
        QFETCH(QStringList, calls);
        QFETCH(std::optional<QString>, rememberedAfter);
        FakeSysproxy runner;
        runner.answer = answer;
        runner.fullSetExit = fullSetExit;
        Shell shell(runner);
        const HelperCommands helpers(ProxyFolder(QStringLiteral("/opt/kivo/proxy")));
        MemoryStore memory{remembered};
        QCOMPARE(awaitTask(resetStaleSystemProxy(shell, helpers, memory.store(), [=] { return connectionUp; })),
                 !calls.isEmpty());
        QCOMPARE(runner.calls, calls);
        QCOMPARE(memory.value, rememberedAfter);
    }

    // A connection that comes up while the answer is awaited is left alone.
    void connectionUpMeanwhile()
    {
        FakeSysproxy runner;
        runner.answer = windowsFixture("sysproxy_query_global.bin");
        Shell shell(runner);
        const HelperCommands helpers(ProxyFolder(QStringLiteral("/opt/kivo/proxy")));
        int asked = 0;
        MemoryStore memory{kUsersProxy};
        QVERIFY(!awaitTask(resetStaleSystemProxy(shell, helpers, memory.store(), [&asked] { return ++asked > 1; })));
        QCOMPARE(asked, 2);
        QVERIFY(runner.calls.isEmpty());
        QCOMPARE(memory.value, std::optional(kUsersProxy));
    }
};

QTEST_GUILESS_MAIN(TestHttpProxyRecovery)
#include "tst_http_proxy_recovery.moc"
