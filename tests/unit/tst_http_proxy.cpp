// The system-proxy mode against the Windows command lines, with the tools and helpers faked
// from real Windows output. The in-process servers are real and listen on loopback.
#include "await_task.h"
#include "test_support.h"
#include "fake_process.h"
#include "node_links.h"
#include "recording_messenger.h"

#include "platform/platform.h"
#include "platform/windows_system_tools.h"
#include "proxy/http_proxy.h"
#include "util/messenger.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QByteArray fixture(const QString &name)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("tests/fixtures/windows/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QString fromUtf16le(const QByteArray &bytes)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

QByteArray toUtf16le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The Windows tools and the sysproxy helper as the real ones answer: a system proxy with the
// four-line UTF-16 query output, taskkill's codes, a netstat listing given by the test.
class FakeWindows : public CommandRunner
{
public:
    QByteArray netstat;
    int flag = 1;
    QString server, bypass, pac;
    std::optional<QByteArray> queryAnswer; // replaces the live answer
    int setterExit = 0;
    int fullSetExit = 0; // "set" with all four values
    bool startFails = false;
    std::function<void(const QString &)> onSetter; // runs when sysproxy global or pac starts
    QStringList commands;
    QList<QPointer<FakeProcess>> started;

    QCoro::Task<CommandResult> run(Command command) override
    {
        const QString name = QFileInfo(QString(command.program).replace(u'\\', u'/')).fileName();
        commands << name + u' ' + command.arguments.join(u' ');
        const QString verb = command.arguments.value(0);
        if (name == u"sysproxy" && (verb == u"global" || verb == u"pac") && onSetter)
            onSetter(verb);
        co_await QCoro::sleepFor(1ms); // a process takes at least one turn of the event loop
        if (name == u"netstat")
            co_return CommandResult{0, netstat};
        if (name == u"taskkill")
            co_return CommandResult{128, "ERROR: The process \"kv-ss-local.exe\" not found.\r\n"};
        if (name == u"sysproxy")
            co_return sysproxy(command.arguments);
        throw CommandError("not found");
    }

    QCoro::Task<ProcessHandle> start(Command command) override
    {
        commands << QStringLiteral("start ") + QFileInfo(command.program).fileName();
        if (startFails)
            throw CommandError("The system cannot find the file specified.");
        auto *process = new FakeProcess;
        started << process;
        co_return makeProcessHandle(process);
    }

    FakeProcess *running() const
    {
        for (const auto &process : started)
            if (process && process->running)
                return process;
        return nullptr;
    }

    int count(const QString &prefix) const
    {
        return int(std::count_if(commands.begin(), commands.end(), [&](const QString &c) { return c.startsWith(prefix); }));
    }

    // The live setting as four lines: flag, server, bypass list, PAC address.
    QString live() const { return QStringList{QString::number(flag), server, bypass, pac}.join(u'\n'); }
    void setLive(const QString &lines)
    {
        const QStringList values = lines.split(u'\n');
        flag = values.value(0).toInt();
        server = values.value(1);
        bypass = values.value(2);
        pac = values.value(3);
    }

private:
    CommandResult sysproxy(const QStringList &args)
    {
        const QString verb = args.value(0);
        if (verb == u"query") {
            const QString live = QString::number(flag) + "\r\n" + server + "\r\n" + bypass + "\r\n" + pac + "\r\n";
            return {0, queryAnswer.value_or(toUtf16le(live))};
        }
        if (verb == u"global" || verb == u"pac") {
            if (setterExit != 0)
                return {setterExit, {}};
            flag = verb == u"global" ? 3 : 5;
            (verb == u"global" ? server : pac) = args.value(1);
            return {0, {}};
        }
        if (verb == u"set") {
            if (args.size() == 5 && fullSetExit != 0)
                return {fullSetExit, {}};
            flag = args.value(1).toInt();
            // The values given replace the live ones; those left out stay.
            const QList<QString *> fields{&server, &bypass, &pac};
            for (qsizetype i = 0; i < fields.size() && i + 2 < args.size(); ++i)
                *fields[i] = args[i + 2];
            return {0, {}};
        }
        return {1, {}};
    }
};

bool canListen(int port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, quint16(port));
}

// A netstat listing in which the given ports are in use.
QByteArray listingWith(const QList<int> &ports)
{
    QByteArray text = "\r\nActive Connections\r\n\r\n  Proto  Local Address          Foreign Address        State           PID\r\n";
    for (int port : ports)
        text += "  TCP    0.0.0.0:" + QByteArray::number(port) + "          0.0.0.0:0              LISTENING       4\r\n";
    return text;
}

using NodeLinks::link;

// Runs a request on by itself and notes when it ended.
QCoro::Task<> runFlagged(QCoro::Task<bool> request, bool *done)
{
    co_await request;
    *done = true;
}

const QString kUsersProxy = QStringLiteral("3\n10.0.0.1:3128\n<local>;*.corp.example\n");
const QString kUsersPac = QStringLiteral("5\n\n\nhttp://wpad.corp.example/proxy.pac");

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestHttpProxy : public QObject
{
    Q_OBJECT

    FakeWindows *m_windows = nullptr;
    std::unique_ptr<Platform> m_platform;
    RecordingMessenger m_messenger;
    QList<ProxyState> m_reports;
    qint64 m_now = 0;
    int m_configuredSocks = 0;
    int m_renewals = 0;
    std::optional<QString> m_remembered; // the settings store's value
    std::unique_ptr<HttpProxy> m_proxy;

    void build(std::chrono::milliseconds statusInterval = HttpProxy::kStatusInterval)
    {
        auto runner = std::make_unique<FakeWindows>();
        m_windows = runner.get();
        m_platform = std::make_unique<Platform>(std::move(runner), ProxyFolder(QStringLiteral("/opt/kivo/proxy")),
                                                [](Shell &shell, const ProxyFolder &) {
                                                    return std::make_unique<WindowsSystemTools>(
                                                        shell, QStringLiteral("C:\\WINDOWS\\system32"));
                                                });
        m_proxy = std::make_unique<HttpProxy>(
            [this](ProxyState state) { m_reports << state; }, m_messenger,
            HttpProxy::Environment{.platform = *m_platform,
                                   .configuredSocksPort = [this] { return m_configuredSocks; },
                                   .renewLink = [this] { ++m_renewals; },
                                   .rulesDirectory = QStringLiteral("/nonexistent"),
                                   .statusInterval = statusInterval,
                                   .clock = [this] { return m_now; },
                                   .userProxyStore = {.read = [this] { return m_remembered; },
                                                      .write = [this](const std::optional<QString> &value) {
                                                          m_remembered = value;
                                                      }}});
    }

    // Moves the mode onto ports this machine has free, through the port search.
    void prepareLocalPorts()
    {
        QList<int> taken;
        int port = HttpProxy::kFirstPort;
        while (!canListen(port) || !canListen(port + 1))
            taken << port++;
        m_windows->netstat = listingWith(taken + QList<int>{1});
        QVERIFY(awaitTask(m_proxy->prepare()));
        QCOMPARE(m_proxy->httpPort(), port);
    }

    // A query answer from a real Windows output, with its ports moved to the mode's ports.
    QByteArray queryFixture(const QString &name) const
    {
        QString text = fromUtf16le(fixture(name));
        text.replace(QStringLiteral("12343"), QStringLiteral("<http>"))
            .replace(QStringLiteral("12344"), QString::number(m_proxy->pacPort()))
            .replace(QStringLiteral("<http>"), QString::number(m_proxy->httpPort()));
        return toUtf16le(text);
    }

    bool connected() { return awaitTask(m_proxy->getState()) == ProxyState::connected; }

    // Callers check the answer: a failed connection must end the test before it reads the proxy.
    [[nodiscard]] bool connectLive(ProxyMode mode = ProxyMode::all, const QString &uri = link())
    {
        if (!awaitTask(m_proxy->connect(uri, mode)))
            return false;
        TestSupport::flushEvents();
        return !m_reports.isEmpty() && m_reports.last() == ProxyState::connected;
    }

    // Everything of a connection is gone: servers closed, client ended, the user's direct setting back.
    void verifyTornDown()
    {
        QCOMPARE(awaitTask(m_proxy->getState()), ProxyState::disconnected);
        TestSupport::flushEvents();
        QCOMPARE(m_reports.last(), ProxyState::disconnected);
        QVERIFY(canListen(m_proxy->httpPort()));
        QVERIFY(canListen(m_proxy->pacPort()));
        QVERIFY(!m_windows->running());
        QCOMPARE(m_windows->flag, 1);
        QCOMPARE(m_windows->commands.last(), QStringLiteral("taskkill /f /t /im kv-ss-local.exe"));
    }

private slots:
    void init()
    {
        m_messenger.shown.clear();
        m_reports.clear();
        m_now = 0;
        m_configuredSocks = 0;
        m_renewals = 0;
        m_remembered.reset();
        build();
    }
    void cleanup()
    {
        if (m_proxy)
            awaitTask(m_proxy->disconnect());
        m_proxy.reset();
        m_platform.reset();
        TestSupport::flushEvents();
    }

    void prepare_data()
    {
        QTest::addColumn<QByteArray>("netstat");
        QTest::addColumn<int>("configured");
        QTest::addColumn<QList<int>>("ports"); // http, pac, socks
        QList<int> upTo19998;
        for (int port = 12343; port < 19999; ++port)
            upTo19998 << port;
        QTest::newRow("Windows listing: 12343 and 12345 in use")
            << fixture("netstat_aon_tcp.txt") << 0 << QList<int>{12346, 12347, 12348};
        QTest::newRow("12343 in use") << listingWith({135, 12343}) << 0 << QList<int>{12344, 12345, 12346};
        QTest::newRow("configured 12344 is kept clear")
            << listingWith({135}) << 12344 << QList<int>{12345, 12346, 12344};
        QTest::newRow("configured port in use is still taken")
            << fixture("netstat_aon_tcp.txt") << 12345 << QList<int>{12346, 12347, 12345};
        QTest::newRow("last run of the range") << listingWith(upTo19998) << 0 << QList<int>{19999, 20000, 20001};
    }
    void prepare()
    {
        QFETCH(QByteArray, netstat);
        QFETCH(int, configured);
        QFETCH(QList<int>, ports);
        m_windows->netstat = netstat;
        m_configuredSocks = configured;
        QVERIFY(awaitTask(m_proxy->prepare()));
        QCOMPARE((QList<int>{m_proxy->httpPort(), m_proxy->pacPort(), m_proxy->socksPort()}), ports);
        QCOMPARE(m_windows->commands, QStringList{"netstat -aon -p tcp"});
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void prepareKeepsPortsOnEmptyListing()
    {
        m_windows->netstat = listingWith({12343});
        QVERIFY(awaitTask(m_proxy->prepare()));
        m_windows->netstat.clear();
        QVERIFY(awaitTask(m_proxy->prepare()));
        QCOMPARE((QList<int>{m_proxy->httpPort(), m_proxy->pacPort(), m_proxy->socksPort()}),
                 (QList<int>{12344, 12345, 12346}));
    }

    void prepareWithoutFreePorts()
    {
        QList<int> all;
        for (int port = 12343; port <= 20001; ++port)
            all << port;
        m_windows->netstat = listingWith(all);
        QVERIFY(!awaitTask(m_proxy->prepare()));
        QCOMPARE(m_messenger.shown, QStringList{"連線斷開:1011"});
        TestSupport::flushEvents();
        QVERIFY(m_reports.isEmpty()); // no state change
        QCOMPARE(m_proxy->httpPort(), 12343);
    }

    // The read-back compares line 2 in global mode and line 4 in smart mode, spaces and CRs aside.
    void readBack_data()
    {
        QTest::addColumn<ProxyMode>("mode");
        QTest::addColumn<QString>("answer"); // a fixture, or text sent as UTF-16
        QTest::addColumn<QString>("failure");
        QTest::newRow("global, trailing space") << ProxyMode::all << "sysproxy_query_global.bin" << "";
        QTest::newRow("smart, trailing CR") << ProxyMode::smart << "sysproxy_query_pac.bin" << "";
        QTest::newRow("three lines") << ProxyMode::all << "sysproxy_query_three_lines.bin" << "連線斷開:10341";
        QTest::newRow("global mode, PAC set") << ProxyMode::all << "sysproxy_query_pac.bin" << "連線斷開:10343";
        QTest::newRow("smart mode, proxy set") << ProxyMode::smart << "sysproxy_query_global.bin" << "連線斷開:10343";
        QTest::newRow("flag not a number") << ProxyMode::all << "auto\r\n127.0.0.1:12343\r\n\r\n\r\n" << "連線斷開:10343";
        QTest::newRow("other server") << ProxyMode::all << "3\r\n127.0.0.1:8080\r\n<local>\r\n\r\n" << "連線斷開:10344";
        QTest::newRow("other PAC address") << ProxyMode::smart << "5\r\n\r\n\r\nhttp://127.0.0.1:12344/other.pac\r\n"
                                           << "連線斷開:10344";
    }
    void readBack()
    {
        QFETCH(ProxyMode, mode);
        QFETCH(QString, answer);
        QFETCH(QString, failure);
        prepareLocalPorts();
        // The read-back after the setter gets the answer; the user's setting before it is direct.
        const QByteArray readBack = answer.endsWith(".bin") ? queryFixture(answer) : toUtf16le(answer);
        m_windows->onSetter = [this, readBack](const QString &) { m_windows->queryAnswer = readBack; };
        const bool ok = awaitTask(m_proxy->connect(link(), mode));
        QCOMPARE(ok, failure.isEmpty());
        if (ok) {
            QVERIFY(connected());
            QVERIFY(!canListen(m_proxy->httpPort()));
            QCOMPARE(!canListen(m_proxy->pacPort()), mode == ProxyMode::smart);
            QVERIFY(m_messenger.shown.isEmpty());
        } else {
            verifyTornDown();
            QCOMPARE(m_messenger.shown, QStringList{failure});
        }
    }

    void bringUpFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("malformed link") << "連線斷開:1030";
        QTest::newRow("client does not start") << "連線斷開:1031";
        QTest::newRow("proxy port taken") << "連線斷開:1032";
        QTest::newRow("PAC port taken") << "連線斷開:10331";
        QTest::newRow("sysproxy fails") << "連線斷開:10332";
        QTest::newRow("client lost during bring-up") << "連線斷開:1035";
    }
    void bringUpFailures()
    {
        QFETCH(QString, failure);
        prepareLocalPorts();
        QString uri = link();
        ProxyMode mode = ProxyMode::all;
        QTcpServer squatter;
        const QString code = failure.mid(failure.indexOf(u':') + 1);
        if (code == u"1030")
            uri = QStringLiteral("ssr://bm90IGEgbGluaw");
        else if (code == u"1031")
            m_windows->startFails = true;
        else if (code == u"1032")
            QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(m_proxy->httpPort())));
        else if (code == u"10331")
            QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(m_proxy->pacPort())));
        if (code == u"10331")
            mode = ProxyMode::smart;
        else if (code == u"10332")
            m_windows->setterExit = 2;
        else if (code == u"1035")
            m_windows->onSetter = [this](const QString &) {
                m_windows->startFails = true; // every restart fails from now on
                m_windows->running()->crash();
            };
        QVERIFY(!awaitTask(m_proxy->connect(uri, mode)));
        squatter.close();
        verifyTornDown();
        QCOMPARE(m_messenger.shown, QStringList{failure});
        QCOMPARE(m_reports.first(), ProxyState::connecting);
    }

    // The Windows command lines of a whole connection, in order.
    void commandLines()
    {
        prepareLocalPorts();
        m_windows->commands.clear();
        QVERIFY(connectLive(ProxyMode::smart));
        awaitTask(m_proxy->disconnect());
        const QString pac = QString::number(m_proxy->pacPort());
        QCOMPARE(m_windows->commands,
                 (QStringList{"sysproxy query", "taskkill /f /t /im kv-ss-local.exe", "start kv-ss-local",
                              "sysproxy pac http://127.0.0.1:" + pac + "/gfwlist.pac", "sysproxy query",
                              "sysproxy set 1   ", "taskkill /f /t /im kv-ss-local.exe"}));
        QCOMPARE(m_windows->flag, 1);
        QVERIFY(canListen(m_proxy->httpPort()));
    }

    void sameLinkReusesProfile()
    {
        prepareLocalPorts();
        const QString uri = link(3600);
        QVERIFY(connectLive(ProxyMode::all, uri));
        m_now += 100'000;
        awaitTask(m_proxy->disconnect());
        QVERIFY(connectLive(ProxyMode::all, uri));
        QCOMPARE(m_proxy->profile()->duration(), qint64(3500)); // its clock ran on
        QVERIFY(connectLive(ProxyMode::all, link(3600, "203.0.113.8"))); // a live connection is torn down first
        QCOMPARE(m_proxy->profile()->duration(), qint64(3600));
        QCOMPARE(m_proxy->profileUri(), link(3600, "203.0.113.8"));
        QCOMPARE(m_windows->count("start kv-ss-local"), 3);
    }

    // A teardown or bring-up under way refuses the other requests; a second disconnect shows nothing.
    void busyRequests()
    {
        prepareLocalPorts();
        QVERIFY(connectLive());
        bool firstDone = false;
        runFlagged(m_proxy->disconnect(), &firstDone);
        QCOMPARE(awaitTask(m_proxy->getState()), ProxyState::disconnecting);
        QVERIFY(awaitTask(m_proxy->disconnect(QStringLiteral("連線斷開:1022"))));
        QVERIFY(!awaitTask(m_proxy->connect(link(), ProxyMode::all)));
        QTRY_VERIFY(firstDone);
        QVERIFY(m_messenger.shown.isEmpty());
        verifyTornDown();

        bool connectDone = false;
        runFlagged(m_proxy->connect(link(), ProxyMode::all), &connectDone);
        QCOMPARE(awaitTask(m_proxy->getState()), ProxyState::connecting);
        QVERIFY(!awaitTask(m_proxy->connect(link(), ProxyMode::smart)));
        QVERIFY(awaitTask(m_proxy->disconnect(QStringLiteral("連線斷開:1022")))); // does nothing
        QTRY_VERIFY(connectDone);
        QVERIFY(connected());
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // Ten restarts per status window; the eleventh crash ends the connection.
    void clientRestartBudget()
    {
        build(50ms);
        prepareLocalPorts();
        QVERIFY(connectLive());
        for (int crash = 0; crash < 10; ++crash)
            m_windows->running()->crash();
        QVERIFY(connected());
        QCOMPARE(m_windows->count("start kv-ss-local"), 11);
        const int queries = m_windows->count("sysproxy query");
        QTRY_VERIFY(m_windows->count("sysproxy query") > queries); // a status check reset the budget
        for (int crash = 0; crash < 10; ++crash)
            m_windows->running()->crash();
        QVERIFY(connected());
        m_windows->running()->crash();
        QTRY_COMPARE(m_messenger.shown, QStringList{"連線斷開:1022"});
        verifyTornDown();
    }

    void clientEndingNormallyIsNotRestarted()
    {
        prepareLocalPorts();
        QVERIFY(connectLive());
        m_windows->running()->crash(0);
        QCOMPARE(m_windows->count("start kv-ss-local"), 1);
        QVERIFY(connected());
    }

    void statusCheck_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("elapsedSeconds");
        QTest::addColumn<bool>("changedElsewhere");
        QTest::addColumn<bool>("staysConnected");
        QTest::addColumn<int>("renewals");
        QTest::newRow("3 s link runs out") << qint64(3) << qint64(3) << false << false << 0;
        QTest::newRow("long link about to expire") << qint64(3600) << qint64(3590) << false << true << 1;
        QTest::newRow("short link is not renewed") << qint64(2100) << qint64(2090) << false << true << 0;
        QTest::newRow("proxy changed by another program") << qint64(0) << qint64(0) << true << true << 0;
    }
    void statusCheck()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, elapsedSeconds);
        QFETCH(bool, changedElsewhere);
        QFETCH(bool, staysConnected);
        QFETCH(int, renewals);
        build(20ms);
        prepareLocalPorts();
        QVERIFY(connectLive(ProxyMode::all, link(duration)));
        m_now += elapsedSeconds * 1000;
        if (changedElsewhere) {
            m_windows->flag = 1;
            m_windows->server = QStringLiteral("192.0.2.9:3128");
        }
        QTest::qWait(100);
        if (staysConnected) {
            QVERIFY(connected());
            QTRY_COMPARE(m_windows->flag, 3);
            QCOMPARE(m_windows->server, "127.0.0.1:" + QString::number(m_proxy->httpPort()));
        } else {
            verifyTornDown();
        }
        QCOMPARE(m_renewals > 0, renewals > 0);
        QVERIFY(m_messenger.shown.isEmpty()); // running out shows no notice
    }

    // A repair overtaken by a teardown leaves the user's own setting in place.
    void repairOvertakenByDisconnect()
    {
        build(20ms);
        prepareLocalPorts();
        m_windows->setLive(kUsersProxy);
        QVERIFY(connectLive());
        // The teardown puts the user's setting back before the repair's setter has finished.
        m_windows->onSetter = [this](const QString &) { m_proxy->disconnect(); };
        m_windows->flag = 1;
        QTRY_VERIFY(!connected());
        QTRY_COMPARE(awaitTask(m_proxy->getState()), ProxyState::disconnected);
        QTest::qWait(50);
        QCOMPARE(m_windows->live(), kUsersProxy);
        QCOMPARE(m_windows->count("sysproxy global"), 2);
    }

    // The user's own setting is remembered before the first change and is back, exactly, when
    // the connection ends. A setting of ours, left by a run that died, keeps what was remembered.
    void userSettingPutBack_data()
    {
        QTest::addColumn<QString>("before"); // the live setting at connect
        QTest::addColumn<std::optional<QString>>("remembered"); // in the settings store at connect
        QTest::addColumn<ProxyMode>("mode");
        QTest::addColumn<std::optional<QString>>("rememberedWhileUp");
        QTest::addColumn<QString>("after");
        const QString direct = QStringLiteral("1\n\n\n");
        const QString ours = QStringLiteral("3\n127.0.0.1:12343\n<local>\n");
        const QString directKeepingBypass = QStringLiteral("1\n\n<local>\n");
        const std::optional<QString> none;
        QTest::newRow("the user's manual proxy")
            << kUsersProxy << none << ProxyMode::all << std::optional(kUsersProxy) << kUsersProxy;
        QTest::newRow("the user's PAC address") << kUsersPac << none << ProxyMode::smart << std::optional(kUsersPac) << kUsersPac;
        QTest::newRow("direct") << direct << none << ProxyMode::all << std::optional(direct) << direct;
        QTest::newRow("an older memory is replaced") << kUsersProxy << std::optional(kUsersPac) << ProxyMode::all
                                                     << std::optional(kUsersProxy) << kUsersProxy;
        QTest::newRow("ours left by a dead run, the user's remembered")
            << ours << std::optional(kUsersProxy) << ProxyMode::all << std::optional(kUsersProxy) << kUsersProxy;
        QTest::newRow("ours left, nothing remembered") << ours << none << ProxyMode::all << none << directKeepingBypass;
        QTest::newRow("ours left, malformed memory")
            << ours << std::optional<QString>("3\n10.0.0.1") << ProxyMode::all << none << directKeepingBypass;
    }
    void userSettingPutBack()
    {
        QFETCH(QString, before);
        QFETCH(std::optional<QString>, remembered);
        QFETCH(ProxyMode, mode);
        QFETCH(std::optional<QString>, rememberedWhileUp);
        QFETCH(QString, after);
        prepareLocalPorts();
        m_windows->setLive(before);
        m_remembered = remembered;
        std::optional<std::optional<QString>> atFirstChange;
        m_windows->onSetter = [&](const QString &) {
            if (!atFirstChange)
                atFirstChange = m_remembered;
        };
        QVERIFY(connectLive(mode));
        QCOMPARE(atFirstChange, std::optional<std::optional<QString>>(rememberedWhileUp));
        QVERIFY(m_windows->live() != after);
        awaitTask(m_proxy->disconnect());
        QCOMPARE(m_windows->live(), after);
        QCOMPARE(m_remembered, std::optional<QString>());
    }

    // A connect that fails after pointing the system proxy at us puts the user's setting back.
    void failedConnectPutsBackUserSetting()
    {
        prepareLocalPorts();
        m_windows->setLive(kUsersProxy);
        m_windows->onSetter = [this](const QString &) {
            m_windows->startFails = true;
            m_windows->running()->crash();
        };
        QVERIFY(!awaitTask(m_proxy->connect(link(), ProxyMode::all)));
        QCOMPARE(m_messenger.shown, QStringList{"連線斷開:1035"});
        QCOMPARE(m_windows->live(), kUsersProxy);
        QCOMPARE(m_remembered, std::optional<QString>());
    }

    // When the user's setting cannot be put back, direct connections are set rather than a dead port.
    void userSettingRefusedFallsBackToDirect()
    {
        prepareLocalPorts();
        m_windows->setLive(kUsersProxy);
        QVERIFY(connectLive());
        m_windows->fullSetExit = 1;
        awaitTask(m_proxy->disconnect());
        QCOMPARE(m_windows->live(), QStringLiteral("1\n\n<local>;*.corp.example\n"));
        QCOMPARE(m_remembered, std::optional<QString>());
    }

    void setMode_data()
    {
        QTest::addColumn<bool>("pacPortTaken");
        QTest::addColumn<int>("setterExit");
        QTest::addColumn<QString>("failure");
        QTest::newRow("switches") << false << 0 << "";
        QTest::newRow("PAC port taken") << true << 0 << "連線斷開:1011";
        QTest::newRow("sysproxy fails") << false << 1 << "連線斷開:1012";
    }
    void setMode()
    {
        QFETCH(bool, pacPortTaken);
        QFETCH(int, setterExit);
        QFETCH(QString, failure);
        prepareLocalPorts();
        QVERIFY(awaitTask(m_proxy->setMode(ProxyMode::smart))); // nothing to change yet
        QVERIFY(connectLive());
        QTcpServer squatter;
        if (pacPortTaken)
            QVERIFY(squatter.listen(QHostAddress::LocalHost, quint16(m_proxy->pacPort())));
        m_windows->setterExit = setterExit;
        QCOMPARE(awaitTask(m_proxy->setMode(ProxyMode::smart)), failure.isEmpty());
        squatter.close();
        if (!failure.isEmpty()) {
            QCOMPARE(m_messenger.shown, QStringList{failure});
            verifyTornDown();
            return;
        }
        QCOMPARE(m_windows->flag, 5);
        QCOMPARE(m_windows->pac, "http://127.0.0.1:" + QString::number(m_proxy->pacPort()) + "/gfwlist.pac");
        QVERIFY(!canListen(m_proxy->pacPort()));
        QVERIFY(awaitTask(m_proxy->setMode(ProxyMode::all)));
        QCOMPARE(m_windows->flag, 3);
        QVERIFY(canListen(m_proxy->pacPort()));
        QVERIFY(connected());
    }
};

QTEST_GUILESS_MAIN(TestHttpProxy)
#include "tst_http_proxy.moc"
