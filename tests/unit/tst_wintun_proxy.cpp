// The transparent mode against the Windows command lines, on fake Windows tools that answer
// with recorded output: for every scenario the whole ordered sequence of commands, the state,
// the notice and the latency source it ends with.
#include "await_task.h"
#include "fake_tunnel_windows.h"
#include "node_links.h"
#include "recording_messenger.h"
#include "test_support.h"

#include "proxy/route_ledger.h"
#include "proxy/stale_tunnel.h"
#include "proxy/wintun_proxy.h"
#include "util/detached.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using NodeLinks::link;

namespace {

// The command lines as the fake logs them: system tools without their directory, helpers in
// the proxy folder as "proxy\".
const QString kRoutePrint = QStringLiteral("route print -4");
const QString kNetstat = QStringLiteral("netstat -aon -p tcp");
const QString kIpconfig = QStringLiteral("ipconfig");
const QStringList kKillAll{"taskkill /f /t /im kv-dns4warder.exe", "taskkill /f /t /im kv-tun2socks.exe",
                           "taskkill /f /t /im kv-ss-local.exe"};
const QString kStartClient = QStringLiteral(R"(start proxy\kv-ss-local -s 203.0.113.7 -p 8443 -k pw -m aes-256-gcm )"
                                            R"(-O origin -G "" -o plain -g "" -b 127.0.0.1 -l 12345)");
const QString kStartTunnel =
    QStringLiteral(R"(start proxy\kv-tun2socks -loglevel error -device tun://kivotun -proxy socks5://127.0.0.1:12345)");
const QString kStartForwarder = QStringLiteral(R"(start proxy\kv-dns4warder -f proxy\dnsconfig)");
const QString kAddNode = QStringLiteral("route add 203.0.113.7 192.168.1.1");
const QString kSetAddress =
    QStringLiteral("netsh interface ip set address kivotun static 10.1.87.10 255.255.255.0 10.1.87.1 3");
const QString kSetDns = QStringLiteral("netsh interface ip set dnsserver kivotun static address=127.0.0.1");
const QString kApiA = QStringLiteral("104.21.48.90");
const QString kApiB = QStringLiteral("172.67.70.5");
const QString kAddApiA = QStringLiteral("route add 104.21.48.90 192.168.1.1");
const QString kAddApiB = QStringLiteral("route add 172.67.70.5 192.168.1.1");
const QString kDeleteDefault = QStringLiteral("route delete 0.0.0.0 10.1.87.1");
const QString kDeleteNode = QStringLiteral("route delete 203.0.113.7 192.168.1.1");
const QString kDeleteApiA = QStringLiteral("route delete 104.21.48.90 192.168.1.1");
const QString kDeleteApiB = QStringLiteral("route delete 172.67.70.5 192.168.1.1");
const QString kInterface = QStringLiteral("192.168.1.23");
const QString kRefused = QStringLiteral("The route addition failed: The parameter is incorrect.\r\n\r\n");

QStringList times(int count, const QString &line)
{
    return QStringList(count, line);
}

const QStringList kPrepare{kRoutePrint, kNetstat};
// Up to the adapter: the client listens at the first look, the node's route is checked before
// and after it is added, kivotun is listed at the second look.
const QStringList kUntilAdapter = kKillAll + QStringList{kStartClient, kNetstat, kStartTunnel, kRoutePrint, kAddNode,
                                                         kRoutePrint, kIpconfig, kIpconfig};
// The adapter's settings, the check that its default route wins, the forwarder.
const QStringList kAdapterSettings{kSetAddress, kSetDns, kRoutePrint, kStartForwarder};
const QStringList kApiRoutes{kRoutePrint, kAddApiA, kAddApiB};
// The whole bring-up, with the first refresh of the interface address.
const QStringList kConnected = kPrepare + kUntilAdapter + kAdapterSettings + kApiRoutes + QStringList{kRoutePrint};
const QStringList kTeardown = QStringList{kDeleteDefault, kDeleteNode, kDeleteApiA, kDeleteApiB} + kKillAll;

const QStringList kHelpers{"kv-ss-local", "kv-tun2socks", "kv-dns4warder"};
const QStringList kNoLatency;
const QStringList kLatencyThenCleared{kInterface, QString()};

} // namespace

Q_DECLARE_METATYPE(ProxyState)

class TestWintunProxy : public QObject
{
    Q_OBJECT

    FakeTunnelWindows *m_windows = nullptr;
    std::unique_ptr<Platform> m_platform;
    std::unique_ptr<RouteLedger> m_ledger;
    RecordingMessenger m_messenger;
    QList<ProxyState> m_reports;
    QStringList m_latency; // every source address set, in order
    QSet<QString> m_api;
    QHash<QString, QStringList> m_hosts; // names the resolver knows
    qint64 m_now = 0;
    int m_clockReads = 0;
    int m_configuredSocks = 0;
    int m_renewals = 0;
    int m_reconnects = 0;
    std::unique_ptr<WintunProxy> m_proxy;

    void build(std::chrono::milliseconds addressInterval = WintunProxy::kAddressInterval)
    {
        auto runner = std::make_unique<FakeTunnelWindows>();
        m_windows = runner.get();
        m_platform = FakeTunnelWindows::platform(std::move(runner));
        m_proxy = std::make_unique<WintunProxy>(
            [this](ProxyState state) { m_reports << state; }, m_messenger,
            WintunProxy::Environment{
                .platform = *m_platform,
                .configuredSocksPort = [this] { return m_configuredSocks; },
                .renewLink = [this] { ++m_renewals; },
                .reconnect = [this] { ++m_reconnects; },
                .apiAddresses = [this]() -> QCoro::Task<QSet<QString>> { co_return QSet<QString>(m_api); },
                .setLatencySource = [this](const QString &address) { m_latency << address; },
                .routes = *m_ledger,
                .lookupHost = [this](QString host) -> QCoro::Task<QStringList> {
                    if (m_hosts.contains(host))
                        co_return m_hosts.value(host);
                    co_return co_await lookupIpv4(host);
                },
                .statusInterval = 20ms,
                .addressInterval = addressInterval,
                .pollInterval = 0ms,
                .clock =
                    [this] {
                        ++m_clockReads;
                        return m_now;
                    },
            });
    }

    ProxyState state() { return awaitTask(m_proxy->getState()); }

    void crash(const QString &helper, int times)
    {
        for (int i = 0; i < times; ++i) {
            FakeProcess *process = m_windows->running(helper);
            QVERIFY2(process, qPrintable(helper));
            process->crash();
        }
    }

private slots:
    void init()
    {
        m_proxy.reset();
        m_ledger = std::make_unique<RouteLedger>();
        m_messenger.shown.clear();
        m_reports.clear();
        m_latency.clear();
        m_api = {kApiA, kApiB, QStringLiteral("203.0.113.7")}; // one API server on the node's address
        m_hosts.clear();
        m_now = 0;
        m_clockReads = 0;
        m_configuredSocks = 0;
        m_renewals = 0;
        m_reconnects = 0;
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
        QTest::addColumn<QByteArray>("routes");
        QTest::addColumn<QByteArray>("netstat");
        QTest::addColumn<int>("configured");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<int>("port");
        const QByteArray table = FakeTunnelWindows::fixture("route_print_4.txt");
        const QByteArray listing = FakeTunnelWindows::fixture("netstat_aon_tcp.txt");
        QTest::newRow("physical default; 12345 in use")
            << table << listing << 0 << "192.168.1.1" << 12346;
        QTest::newRow("a crash left the tunnel's default listed first")
            << FakeTunnelWindows::fixture("route_print_4_tunnel.txt") << listing << 0 << "192.168.1.1" << 12346;
        QTest::newRow("another network") << QByteArray(table).replace("192.168.1.1 ", "192.168.1.254 ") << listing << 0
                                         << "192.168.1.254" << 12346;
        QTest::newRow("no default route: the gateway assumed")
            << FakeTunnelWindows::fixture("route_print_4_no_default.txt") << listing << 0 << "192.168.1.1" << 12346;
        QTest::newRow("configured port taken even when busy") << table << listing << 12345 << "192.168.1.1" << 12345;
        QTest::newRow("empty listing keeps the port") << table << QByteArray() << 0 << "192.168.1.1" << 12345;
    }
    void prepare()
    {
        QFETCH(QByteArray, routes);
        QFETCH(QByteArray, netstat);
        QFETCH(int, configured);
        QFETCH(QString, gateway);
        QFETCH(int, port);
        m_windows->routeBase = routes;
        m_windows->idleNetstat = netstat;
        m_configuredSocks = configured;
        QVERIFY(awaitTask(m_proxy->prepare()));
        QCOMPARE(m_proxy->gateway(), gateway);
        QCOMPARE(m_proxy->socksPort(), port);
        QCOMPARE(m_windows->log, kPrepare);
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // The gateway found last stays when the default route goes away.
    void prepareKeepsTheLastGateway()
    {
        m_windows->routeBase = FakeTunnelWindows::fixture("route_print_4.txt").replace("192.168.1.1 ", "192.168.1.254 ");
        QVERIFY(awaitTask(m_proxy->prepare()));
        m_windows->routeBase = FakeTunnelWindows::fixture("route_print_4_no_default.txt");
        QVERIFY(awaitTask(m_proxy->prepare()));
        QCOMPARE(m_proxy->gateway(), QStringLiteral("192.168.1.254"));
    }

    void prepareWithoutFreePort()
    {
        QByteArray listing = "  Proto  Local Address          Foreign Address        State           PID\r\n";
        for (int port = 12345; port <= 19999; ++port)
            listing += "  TCP    0.0.0.0:" + QByteArray::number(port) + "          0.0.0.0:0              LISTENING       4\r\n";
        m_windows->idleNetstat = listing;
        QVERIFY(!awaitTask(m_proxy->prepare()));
        QCOMPARE(m_messenger.shown, QStringList{"連線斷開:1011"});
        TestSupport::flushEvents();
        QVERIFY(m_reports.isEmpty()); // no state change
    }

    void scenarios_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("connects"); // the connect itself succeeds
        QTest::addColumn<ProxyState>("finalState");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("latency");
        QTest::addColumn<int>("flushes"); // resolver-cache flushes; -1: not looked at
        const auto connected = ProxyState::connected;
        const auto disconnected = ProxyState::disconnected;
        const QStringList kFirstLatency{kInterface};
        const QStringList kNodeRefused = kPrepare + kKillAll + QStringList{kStartClient, kNetstat, kStartTunnel, kRoutePrint,
                                                                           kAddNode, kRoutePrint} + kKillAll;
        const QStringList kNeverListening = kPrepare + kKillAll + QStringList{kStartClient} +
                                            times(WintunProxy::kListenTries, kNetstat) + kKillAll;
        const QStringList kRestarts =
            times(10, kStartClient) + times(10, kStartTunnel) + times(10, kStartForwarder);

        QTest::newRow("connected") << "" << kConnected << true << connected << "" << kFirstLatency << 10;
        QTest::newRow("disconnected by the user")
            << "disconnect" << kConnected + kTeardown << true << disconnected << "" << kLatencyThenCleared << 10;
        QTest::newRow("no default route: the assumed gateway leads nowhere")
            << "no default route" << kNodeRefused << false << disconnected << "連線斷開:10323" << kNoLatency << -1;
        QTest::newRow("SOCKS port seen only as a foreign address")
            << "foreign only" << kNeverListening << false << disconnected << "連線斷開:10321" << kNoLatency << -1;
        QTest::newRow("a stranger listens on the configured port")
            << "stranger" << kNeverListening << false << disconnected << "連線斷開:10321" << kNoLatency << -1;
        QTest::newRow("tun2socks does not start")
            << "no tun2socks" << kPrepare + kKillAll + QStringList{kStartClient, kNetstat, kStartTunnel} + kKillAll
            << false << disconnected << "連線斷開:10322" << kNoLatency << -1;
        QTest::newRow("the node's route is refused")
            << "node refused" << kNodeRefused << false << disconnected << "連線斷開:10323" << kNoLatency << -1;
        QTest::newRow("the node's route is absent afterwards")
            << "node unrouted" << kNodeRefused << false << disconnected << "連線斷開:10323" << kNoLatency << -1;
        QTest::newRow("the node's host name has two addresses")
            << "node name"
            << kPrepare + kKillAll +
                   QStringList{QString(kStartClient).replace("203.0.113.7", "node.kivo.test"), kNetstat, kStartTunnel,
                               kRoutePrint, kAddNode, "route add 203.0.113.8 192.168.1.1", kRoutePrint, kIpconfig,
                               kIpconfig} +
                   kAdapterSettings + kApiRoutes + QStringList{kRoutePrint}
            << true << connected << "" << kFirstLatency << 10;
        QTest::newRow("the node's host name has no IPv4 address")
            << "node unknown"
            << kPrepare + kKillAll +
                   QStringList{QString(kStartClient).replace("203.0.113.7", "node.kivo.test"), kNetstat, kStartTunnel} +
                   kKillAll
            << false << disconnected << "連線斷開:10323" << kNoLatency << -1;
        QTest::newRow("no adapter after 60 looks")
            << "no adapter"
            << kPrepare + kKillAll + QStringList{kStartClient, kNetstat, kStartTunnel, kRoutePrint, kAddNode, kRoutePrint} +
                   times(WintunProxy::kAdapterTries, kIpconfig) + QStringList{kDeleteNode} + kKillAll
            << false << disconnected << "連線斷開:10324" << kNoLatency << -1;
        QTest::newRow("netsh fails")
            << "netsh fails" << kPrepare + kUntilAdapter + QStringList{kSetAddress, kSetDns, kDeleteDefault, kDeleteNode} + kKillAll
            << false << disconnected << "連線斷開:10325" << kNoLatency << -1;
        QTest::newRow("the tunnel's default route does not win")
            << "metric"
            << kPrepare + kUntilAdapter + QStringList{kSetAddress, kSetDns} + times(WintunProxy::kCaptureTries, kRoutePrint) +
                   QStringList{kDeleteDefault, kDeleteNode} + kKillAll
            << false << disconnected << "連線斷開:10325" << kNoLatency << -1;
        QTest::newRow("the forwarder does not start")
            << "no forwarder" << kPrepare + kUntilAdapter + kAdapterSettings + QStringList{kDeleteDefault, kDeleteNode} + kKillAll
            << false << disconnected << "連線斷開:10325" << kNoLatency << -1;
        QTest::newRow("an API route is refused")
            << "api refused"
            << kPrepare + kUntilAdapter + kAdapterSettings + kApiRoutes +
                   QStringList{kRoutePrint, kDeleteDefault, kDeleteNode, kDeleteApiA} + kKillAll
            << false << disconnected << "連線斷開:1033" << kNoLatency << -1;
        QTest::newRow("routes left by a crash are there already")
            << "left by a crash"
            << kPrepare + kUntilAdapter + kAdapterSettings + kApiRoutes + QStringList{kRoutePrint, kRoutePrint}
            << true << connected << "" << kFirstLatency << 10;
        QTest::newRow("a helper gone at the end")
            << "forwarder gone"
            << kPrepare + kUntilAdapter + kAdapterSettings + QStringList{kRoutePrint, kAddApiA, kStartForwarder, kAddApiB} +
                   kTeardown
            << false << disconnected << "連線斷開:1034" << QStringList{QString()} << -1;
        QTest::newRow("a rejected link") << "rejected link" << kPrepare + kKillAll + kKillAll << false << disconnected << "連線斷開:1030" << kNoLatency << -1;
        QTest::newRow("disconnect while connecting")
            << "disconnect while connecting" << kConnected << true << connected << "" << QStringList{QString(), kInterface} << 10;
        QTest::newRow("the link runs out") << "expiry" << kConnected + kTeardown << true << disconnected << ""
                                           << kLatencyThenCleared << 10;
        QTest::newRow("a long link about to run out is renewed")
            << "renewal" << kConnected << true << connected << "" << kFirstLatency << 10;
        QTest::newRow("the cache clean-up ends after 8 clean passes")
            << "clean cache" << kConnected << true << connected << "" << kFirstLatency << WintunProxy::kCleanPasses;
        QTest::newRow("the cache clean-up ends after 100 passes")
            << "dirty cache" << kConnected << true << connected << "" << kFirstLatency << WintunProxy::kCleanPassLimit;
        QTest::newRow("setMode renews the API routes and answers true despite failures")
            << "set mode"
            << kConnected + QStringList{kDeleteApiB, kRoutePrint, kAddApiA, "route add 198.51.100.9 192.168.1.1", kRoutePrint}
            << true << connected << "" << kFirstLatency << 10;
        QTest::newRow("eleven kv-ss-local crashes")
            << "crash kv-ss-local"
            << kConnected + times(10, kStartTunnel) + times(10, kStartForwarder) + times(10, kStartClient) +
                   kTeardown
            << true << disconnected << "連線斷開:1022" << kLatencyThenCleared << 10;
        QTest::newRow("eleven kv-tun2socks crashes")
            << "crash kv-tun2socks"
            << kConnected + times(10, kStartClient) + times(10, kStartForwarder) + times(10, kStartTunnel) +
                   kTeardown
            << true << disconnected << "連線斷開:1023" << kLatencyThenCleared << 10;
        QTest::newRow("eleven kv-dns4warder crashes")
            << "crash kv-dns4warder"
            << kConnected + times(10, kStartClient) + times(10, kStartTunnel) + times(10, kStartForwarder) +
                   kTeardown
            << true << disconnected << "連線斷開:1024" << kLatencyThenCleared << 10;
        QTest::newRow("the status check gives every helper its ten restarts again")
            << "budgets reset" << kConnected + kRestarts + kRestarts << true << connected << "" << kFirstLatency << 10;
    }
    void scenarios()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, commands);
        QFETCH(bool, connects);
        QFETCH(ProxyState, finalState);
        QFETCH(QString, notice);
        QFETCH(QStringList, latency);
        QFETCH(int, flushes);

        QString uri = link();
        const QString refusal = kRefused;
        if (scenario == u"no default route") {
            m_windows->routeBase = FakeTunnelWindows::fixture("route_print_4_no_default.txt");
            m_windows->physicalGateway.clear();
        } else if (scenario == u"foreign only") {
            m_configuredSocks = 12345;
            m_windows->netstat = FakeTunnelWindows::fixture("netstat_aon_tcp_foreign_only.txt");
        } else if (scenario == u"stranger") {
            m_configuredSocks = 12345;
            m_windows->ssLocalPid = 5528;
        } else if (scenario == u"no tun2socks") {
            m_windows->startFails << "kv-tun2socks";
        } else if (scenario == u"node refused") {
            m_windows->answers.insert(kAddNode, {1, refusal.toLatin1()});
        } else if (scenario == u"node unrouted") {
            m_windows->unrouted << "203.0.113.7";
        } else if (scenario == u"node name" || scenario == u"node unknown") {
            uri = NodeLinks::link(0, "node.kivo.test");
            m_hosts.insert("node.kivo.test", scenario == u"node name"
                                                 ? QStringList{"203.0.113.7", "203.0.113.8", "2001:db8::7", "-f"}
                                                 : QStringList{"2001:db8::7"});
        } else if (scenario == u"no adapter") {
            m_windows->adapterPolls = -1;
        } else if (scenario == u"netsh fails") {
            m_windows->answers.insert(kSetAddress, {1, "The filename, directory name, or volume label syntax is incorrect.\r\n"});
        } else if (scenario == u"metric") {
            m_windows->tunnelMetric = 30;
        } else if (scenario == u"no forwarder") {
            m_windows->startFails << "kv-dns4warder";
        } else if (scenario == u"api refused") {
            m_windows->answers.insert(kAddApiB, {1, refusal.toLatin1()});
        } else if (scenario == u"left by a crash") {
            for (const QString &destination : {QStringLiteral("203.0.113.7"), kApiA}) {
                m_windows->routes << std::pair{destination, QStringLiteral("192.168.1.1")};
                m_ledger->record({destination, QStringLiteral("192.168.1.1")});
            }
        } else if (scenario == u"forwarder gone") {
            m_windows->onCommand = [this](const QString &line) {
                if (line != kAddApiA)
                    return;
                m_windows->startFails << "kv-dns4warder";
                m_windows->running("kv-dns4warder")->crash();
            };
        } else if (scenario == u"rejected link") {
            uri = QStringLiteral("ssr://bm90IGEgbGluaw");
        } else if (scenario == u"disconnect while connecting") {
            m_windows->onCommand = [this](const QString &line) {
                if (line == kAddNode)
                    QVERIFY(awaitTask(m_proxy->disconnect(QStringLiteral("連線斷開:1022"))));
            };
        } else if (scenario == u"expiry") {
            uri = link(3);
        } else if (scenario == u"renewal" || scenario == u"budgets reset") {
            uri = link(3600);
        } else if (scenario == u"clean cache") {
            m_windows->dirtyCachePasses = 0;
        } else if (scenario == u"dirty cache") {
            m_windows->dirtyCachePasses = -1;
        }

        QVERIFY(awaitTask(m_proxy->prepare()));
        QCOMPARE(awaitTask(m_proxy->connect(uri, ProxyMode::smart)), connects);
        if (connects) {
            QTRY_COMPARE(m_latency.size(), scenario == u"disconnect while connecting" ? 2 : 1);
            QTRY_COMPARE(m_windows->count("ipconfig /flushdns"), flushes);
        }

        if (scenario == u"disconnect") {
            QVERIFY(awaitTask(m_proxy->disconnect()));
        } else if (scenario == u"expiry") {
            m_now += 3000;
            QTRY_COMPARE(state(), ProxyState::disconnected);
        } else if (scenario == u"renewal") {
            m_now += 3'590'000;
            QTRY_VERIFY(m_renewals > 0);
        } else if (scenario == u"set mode") {
            m_api = {kApiA, QStringLiteral("198.51.100.9")};
            m_windows->answers.insert("route add 198.51.100.9 192.168.1.1", {1, refusal.toLatin1()});
            QVERIFY(awaitTask(m_proxy->setMode(ProxyMode::all)));
        } else if (scenario.startsWith(u"crash")) {
            const QString target = scenario.mid(6);
            for (const QString &helper : kHelpers) {
                if (helper != target)
                    crash(helper, 10);
            }
            crash(target, 10);
            QCOMPARE(state(), ProxyState::connected);
            crash(target, 1);
            QTRY_COMPARE(state(), ProxyState::disconnected);
        } else if (scenario == u"budgets reset") {
            for (const QString &helper : kHelpers)
                crash(helper, 10);
            const int reads = m_clockReads;
            QTRY_VERIFY(m_clockReads > reads); // a status check ran
            for (const QString &helper : kHelpers)
                crash(helper, 10);
        }

        TestSupport::flushEvents();
        QCOMPARE(state(), finalState);
        QCOMPARE(m_reports.last(), finalState);
        QCOMPARE(m_messenger.shown, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(m_latency, latency);
        QCOMPARE(m_windows->commands(), commands);
        if (finalState == ProxyState::disconnected) {
            // Nothing of the tunnel is left: no route, no helper, no record.
            QVERIFY(m_windows->routes.isEmpty());
            QVERIFY(m_ledger->routes().isEmpty());
            for (const QString &helper : kHelpers)
                QVERIFY(!m_windows->running(helper));
        }
    }

    // A route that was there before and is not ours is used but stays when the connection ends.
    void foreignRouteStays()
    {
        const std::pair<QString, QString> users{kApiA, QStringLiteral("192.168.1.1")};
        m_windows->routes << users;
        QVERIFY(awaitTask(m_proxy->prepare()));
        QVERIFY(awaitTask(m_proxy->connect(link(), ProxyMode::all)));
        QVERIFY(!m_ledger->contains({kApiA, QStringLiteral("192.168.1.1")}));
        QVERIFY(m_ledger->contains({QStringLiteral("203.0.113.7"), QStringLiteral("192.168.1.1")}));
        QVERIFY(awaitTask(m_proxy->disconnect()));
        QCOMPARE(m_windows->count(kDeleteApiA), 0);
        QCOMPARE(m_windows->routes, (QList<std::pair<QString, QString>>{users}));
    }

    // The ledger is on disk before each change, so a client killed while connected leaves it for
    // the next start, which deletes exactly those routes once it has ended the helpers.
    void crashLeftoversAtStartUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(RouteLedger::kFileName);
        m_proxy.reset();
        m_ledger = std::make_unique<RouteLedger>(path);
        build();
        QVERIFY(awaitTask(m_proxy->prepare()));
        QVERIFY(awaitTask(m_proxy->connect(link(), ProxyMode::all)));
        const QList<Route> recorded = m_ledger->routes();
        QCOMPARE(recorded.size(), 4);
        QCOMPARE(RouteLedger(path).routes(), recorded);

        // The client dies (its end tears nothing down); a new one starts over the same machine and file.
        m_proxy.reset();
        auto runner = std::make_unique<FakeTunnelWindows>();
        runner->routes = m_windows->routes;
        runner->tunnelDefault = true;
        FakeTunnelWindows *windows = runner.get();
        auto platform = FakeTunnelWindows::platform(std::move(runner));
        RouteLedger next(path);
        bool up = true;
        QCOMPARE(awaitTask(resetStaleTunnel(platform->tools(), next, [&up] { return up; })), 0);
        QCOMPARE(windows->log, QStringList()); // a connection is up: nothing touched
        up = false;
        QCOMPARE(awaitTask(resetStaleTunnel(platform->tools(), next, [&up] { return up; })), 4);
        const QStringList helpersThenRoutes = kKillAll.mid(2) + kKillAll.mid(1, 1) + kKillAll.mid(0, 1) +
                                              QStringList{kDeleteNode, kDeleteDefault, kDeleteApiA, kDeleteApiB};
        QCOMPARE(windows->log, helpersThenRoutes);
        QVERIFY(windows->routes.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // A ledger file is outside input: only two plain IPv4 addresses make a route.
    void ledgerFileIsChecked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(RouteLedger::kFileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"routes":[{"destination":"-f","gateway":"192.168.1.1"},)"
                   R"({"destination":"203.0.113.7","gateway":"192.168.1.1 -p"},)"
                   R"({"destination":"203.0.113.7","gateway":"192.168.1.1"},)"
                   R"({"destination":"203.0.113.7","gateway":"192.168.1.1"},)"
                   R"({"destination":"1.2.3","gateway":"192.168.1.1"}, 7]})");
        file.close();
        QCOMPARE(RouteLedger(path).routes(), (QList<Route>{{"203.0.113.7", "192.168.1.1"}}));
        QVERIFY(RouteLedger(dir.filePath("absent.json")).routes().isEmpty());
    }

    // Another physical gateway at the address refresh: the routes lead nowhere, connect again.
    void networkChangeReconnects()
    {
        m_proxy.reset();
        build(30ms);
        QVERIFY(awaitTask(m_proxy->prepare()));
        QVERIFY(awaitTask(m_proxy->connect(link(), ProxyMode::all)));
        QTRY_VERIFY(!m_latency.isEmpty());
        QCOMPARE(m_latency.last(), kInterface);
        m_windows->routeBase.replace("192.168.1.1 ", "192.168.1.254 ");
        QTRY_COMPARE(m_reconnects, 1);
        QCOMPARE(m_latency.last(), QString()); // no default route through the old gateway
        QCOMPARE(state(), ProxyState::connected); // the service's reconnect tears down
    }

    // A renewal overtaken by a teardown leaves no route behind, whichever finishes first.
    void renewalOvertakenByDisconnect()
    {
        QVERIFY(awaitTask(m_proxy->prepare()));
        QVERIFY(awaitTask(m_proxy->connect(link(), ProxyMode::all)));
        m_api << QStringLiteral("198.51.100.9");
        const QString added = QStringLiteral("route add 198.51.100.9 192.168.1.1");
        m_windows->slow << added; // answers after the teardown has deleted its routes
        m_windows->onCommand = [&](const QString &line) {
            if (line == added)
                detached(m_proxy->disconnect(), "teardown");
        };
        QVERIFY(awaitTask(m_proxy->setMode(ProxyMode::all)));
        QTRY_COMPARE(state(), ProxyState::disconnected);
        QTRY_VERIFY(m_windows->routes.isEmpty());
        QVERIFY(m_ledger->routes().isEmpty());
        QCOMPARE(m_windows->count(added), 1);
    }

    // A connect while one is under way or being torn down is refused.
    void busyRequests()
    {
        QVERIFY(awaitTask(m_proxy->prepare()));
        bool refused = false;
        m_windows->onCommand = [this, &refused](const QString &line) {
            if (line == kAddNode)
                refused = !awaitTask(m_proxy->connect(link(), ProxyMode::all));
        };
        QVERIFY(awaitTask(m_proxy->connect(link(), ProxyMode::all)));
        QVERIFY(refused);
        m_windows->onCommand = [this, &refused](const QString &line) {
            if (line == kDeleteNode)
                refused = !awaitTask(m_proxy->connect(link(), ProxyMode::all));
        };
        refused = false;
        QVERIFY(awaitTask(m_proxy->disconnect()));
        QVERIFY(refused);
        QCOMPARE(m_windows->count(kStartClient), 1);
    }
};

QTEST_GUILESS_MAIN(TestWintunProxy)
#include "tst_wintun_proxy.moc"
