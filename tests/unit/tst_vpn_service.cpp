#include "proxy/proxy.h"
#include "services/node_link_source.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/messenger.h"
#include "fake_tunnel_windows.h"
#include "node_links.h"
#include "proxy/route_ledger.h"
#include "proxy/wintun_proxy.h"
#include "recording_messenger.h"
#include "test_mode.h"

#include <QJsonObject>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>
#include <vector>

namespace {

class FakeLinks : public NodeLinkSource
{
public:
    std::optional<QJsonObject> answer; // none: the call fails
    int calls = 0;
    QCoro::Task<QJsonObject> acquireCurrent() override
    {
        ++calls;
        if (!answer)
            throw std::runtime_error("network down");
        co_return *answer;
    }
};

} // namespace

class TestVpnService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    SettingService *m_settings = nullptr;
    RecordingMessenger m_messenger;
    QStringList m_log;
    FakeLinks m_links;
    TestMode *m_http = nullptr;
    TestMode *m_wintun = nullptr;

    std::unique_ptr<VpnService> makeService()
    {
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            auto mode = std::make_unique<TestMode>("http", onState, m_messenger, m_log);
            m_http = mode.get();
            return mode;
        };
        modes.makeWintunProxy = [this](Proxy::StateCallback onState, VpnService &) {
            auto mode = std::make_unique<TestMode>("wintun", onState, m_messenger, m_log);
            m_wintun = mode.get();
            return mode;
        };
        return std::make_unique<VpnService>(*m_settings, modes, &m_links);
    }

    // Connects and lets the deferred reports arrive.
    void connectService(VpnService &service, const QString &link = QStringLiteral("ssr://first"))
    {
        QVERIFY(QCoro::waitFor(service.connect(link, service.activeProxyMode())));
        QTRY_COMPARE(service.state(), ProxyState::connected);
    }

private slots:
    void init()
    {
        delete m_settings;
        m_settings = SettingService::init(m_dir.path() + QStringLiteral("/s") + QString::number(m_storeCount++));
        m_messenger.shown.clear();
        m_log.clear();
        m_links.answer.reset();
        m_links.calls = 0;
    }
    void cleanupTestCase() { delete m_settings; }

    void startupSettings_data()
    {
        QTest::addColumn<std::optional<qint64>>("wintun");
        QTest::addColumn<std::optional<qint64>>("proxyMode");
        QTest::addColumn<bool>("wintunActive");
        QTest::addColumn<bool>("smart");
        QTest::newRow("absent") << std::optional<qint64>() << std::optional<qint64>() << false << false;
        QTest::newRow("both 1") << std::optional<qint64>(1) << std::optional<qint64>(1) << true << true;
        QTest::newRow("other values") << std::optional<qint64>(2) << std::optional<qint64>(0) << false << false;
    }
    void startupSettings()
    {
        QFETCH(std::optional<qint64>, wintun);
        QFETCH(std::optional<qint64>, proxyMode);
        QFETCH(bool, wintunActive);
        QFETCH(bool, smart);
        m_settings->setInt(SettingKeys::wintunMode, wintun);
        m_settings->setInt(SettingKeys::proxyMode, proxyMode);
        auto service = makeService();
        QCOMPARE(service->wintunActive(), wintunActive);
        QCOMPARE(service->activeProxyMode() == ProxyMode::smart, smart);
        QVERIFY(service->isStopped());
        QVERIFY(QCoro::waitFor(service->connect("ssr://x", ProxyMode::all)));
        QCOMPARE(m_log.last(), (wintunActive ? "wintun" : "http") + QStringLiteral(":connect ssr://x all"));
    }

    // Reports arrive after the step; quick changes reach observers only as real changes.
    void stateFollowsModes()
    {
        auto service = makeService();
        QSignalSpy changed(service.get(), &VpnService::stateChanged);
        QVERIFY(QCoro::waitFor(service->connect("ssr://x", ProxyMode::all)));
        QTRY_VERIFY(service->isConnected());
        QVERIFY(QCoro::waitFor(service->disconnect()));
        QTRY_VERIFY(service->isStopped());
        QVERIFY(changed.size() >= 2);
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void disconnectWhileDisconnected()
    {
        auto service = makeService();
        QVERIFY(!QCoro::waitFor(service->disconnect()));
        QVERIFY(m_messenger.shown.isEmpty());
        QVERIFY(m_log.isEmpty());
    }

    void failureNotice()
    {
        auto service = makeService();
        m_http->connectSucceeds = false;
        QVERIFY(!QCoro::waitFor(service->connect("ssr://x", ProxyMode::all)));
        QCOMPARE(m_messenger.shown, QStringList{"連線斷開:1031"});
        QTRY_VERIFY(service->isStopped());
    }

    void absentModesRefuse()
    {
        auto service = std::make_unique<VpnService>(*m_settings, VpnService::Modes{}, nullptr);
        QVERIFY(!service->hasWintunMode());
        QVERIFY(!QCoro::waitFor(service->prepare()));
        QVERIFY(!QCoro::waitFor(service->connect("ssr://x", ProxyMode::all)));
        QVERIFY(!QCoro::waitFor(service->disconnect()));
        QVERIFY(!QCoro::waitFor(service->reconnect(true)));
        QCoro::waitFor(service->wintunMode(true));
        QVERIFY(!service->wintunActive());
    }

    // A stored transparent mode that this build cannot run must not lock the user out of
    // connecting: the system-proxy mode serves, and the stored value stays.
    void storedTransparentModeWithoutOne()
    {
        m_settings->setInt(SettingKeys::wintunMode, 1);
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            auto mode = std::make_unique<TestMode>("http", onState, m_messenger, m_log);
            m_http = mode.get();
            return mode;
        };
        VpnService service(*m_settings, modes, &m_links);
        QVERIFY(!service.hasWintunMode());
        QVERIFY(!service.wintunActive());
        QCOMPARE(service.socksPort(), 0);
        QVERIFY(QCoro::waitFor(service.prepare()));
        connectService(service);
        QCOMPARE(m_log.last(), QStringLiteral("http:connect ssr://first all"));
        QCOMPARE(service.socksPort(), 1080);
        m_log.clear();
        QCoro::waitFor(service.wintunMode(true));
        QCoro::waitFor(service.wintunMode(false));
        QVERIFY(m_log.isEmpty()); // neither refused request nor a no-op one touches the connection
        QVERIFY(service.isConnected());
        QCOMPARE(m_settings->getInt(SettingKeys::wintunMode), 1);
    }

    // Quick changes while connected run one at a time and end in the latest mode.
    void quickModeChanges_data()
    {
        QTest::addColumn<QList<int>>("requests"); // 1 smart, 0 all
        QTest::addColumn<QStringList>("applied");
        QTest::newRow("smart then all") << QList<int>{1, 0} << QStringList{"http:setMode smart", "http:setMode all"};
        QTest::newRow("back and forth") << QList<int>{1, 0, 1} << QStringList{"http:setMode smart"};
        QTest::newRow("three") << QList<int>{1, 0, 1, 0} << QStringList{"http:setMode smart", "http:setMode all"};
    }
    void quickModeChanges()
    {
        QFETCH(QList<int>, requests);
        QFETCH(QStringList, applied);
        auto service = makeService();
        connectService(*service);
        m_log.clear();
        std::vector<QCoro::Task<>> running;
        for (const int smart : requests)
            running.push_back(service->proxyMode(smart ? ProxyMode::smart : ProxyMode::all));
        for (auto &task : running)
            QCoro::waitFor(task);
        QTRY_COMPARE(m_http->modeChanges, 0);
        QCOMPARE(m_log, applied);
        QVERIFY(!m_http->overlapped);
        QCOMPARE(service->activeProxyMode() == ProxyMode::smart, requests.last() == 1);
        // Nothing is left under way: a later change is applied at once.
        m_log.clear();
        QCoro::waitFor(service->proxyMode(ProxyMode::all));
        QCOMPARE(m_log, QStringList{"http:setMode all"});
    }

    void switchCarriesConnection()
    {
        auto service = makeService();
        connectService(*service);
        m_log.clear();
        QCoro::waitFor(service->wintunMode(true));
        QVERIFY(service->wintunActive());
        QVERIFY(!service->switching());
        QCOMPARE(m_log, QStringList({"http:disconnect", "wintun:prepare", "wintun:connect ssr://first all"}));
        QTRY_VERIFY(service->isConnected());
    }

    void switchWhileDisconnected()
    {
        auto service = makeService();
        QCoro::waitFor(service->wintunMode(true));
        QVERIFY(service->wintunActive());
        QVERIFY(m_log.isEmpty());
    }

    void requestsDuringSwitch()
    {
        auto service = makeService();
        connectService(*service);
        m_log.clear();
        auto running = service->wintunMode(true); // suspended inside the teardown
        QVERIFY(service->switching());
        QVERIFY(!QCoro::waitFor(service->connect("ssr://other", ProxyMode::all)));
        QVERIFY(!QCoro::waitFor(service->prepare()));
        QVERIFY(!QCoro::waitFor(service->disconnect()));
        QCoro::waitFor(service->wintunMode(true));
        QCoro::waitFor(service->wintunMode(false)); // the latest request wins
        QCoro::waitFor(running);
        QVERIFY(!service->switching());
        QVERIFY(!service->wintunActive());
        QCOMPARE(m_log, QStringList({"http:disconnect", "wintun:prepare", "wintun:connect ssr://first all",
                                     "wintun:disconnect", "http:prepare", "http:connect ssr://first all"}));
    }

    void reconnect_data()
    {
        QTest::addColumn<bool>("acquireNew");
        QTest::addColumn<std::optional<QJsonObject>>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("link"); // connected afterwards with; empty: untouched
        const auto answer = [](const QJsonValue &uri) { return std::optional<QJsonObject>(QJsonObject{{"uri", uri}}); };
        QTest::newRow("same link") << false << std::optional<QJsonObject>() << true << "ssr://first";
        QTest::newRow("fresh link") << true << answer("ssr://fresh") << true << "ssr://fresh";
        QTest::newRow("answer without link") << true << std::optional<QJsonObject>(QJsonObject{}) << true
                                             << "ssr://first";
        QTest::newRow("acquire fails") << true << std::optional<QJsonObject>() << false << "";
        QTest::newRow("uri not text") << true << answer(42) << false << "";
    }
    void reconnect()
    {
        QFETCH(bool, acquireNew);
        QFETCH(std::optional<QJsonObject>, answer);
        QFETCH(bool, result);
        QFETCH(QString, link);
        auto service = makeService();
        connectService(*service);
        m_links.answer = answer;
        m_log.clear();
        QCOMPARE(QCoro::waitFor(service->reconnect(acquireNew)), result);
        QCOMPARE(m_links.calls, acquireNew ? 1 : 0);
        if (link.isEmpty())
            QVERIFY(m_log.isEmpty());
        else
            QCOMPARE(m_log, QStringList({"http:disconnect", "http:prepare", "http:connect " + link + " all"}));
        QTRY_VERIFY(service->isConnected());
    }

    void reconnectWhileConnecting()
    {
        auto service = makeService();
        auto connecting = service->connect("ssr://x", ProxyMode::all);
        QTRY_COMPARE(service->state(), ProxyState::connecting);
        m_log.clear();
        QVERIFY(!QCoro::waitFor(service->reconnect()));
        QVERIFY(m_log.isEmpty());
        QVERIFY(QCoro::waitFor(connecting));
    }

    void smartMode()
    {
        auto service = makeService();
        QVERIFY(!QCoro::waitFor(service->resetSmartMode())); // disconnected
        connectService(*service);
        QVERIFY(!QCoro::waitFor(service->resetSmartMode())); // all
        m_log.clear();
        QCoro::waitFor(service->proxyMode(ProxyMode::smart));
        QVERIFY(QCoro::waitFor(service->resetSmartMode()));
        QCOMPARE(m_log, QStringList({"http:setMode smart", "http:setMode all", "http:setMode smart"}));
        QCOMPARE(service->activeProxyMode(), ProxyMode::smart);
    }

    void transparentModeIgnoresProxyMode()
    {
        m_settings->setInt(SettingKeys::wintunMode, 1);
        auto service = makeService();
        connectService(*service);
        m_log.clear();
        QCoro::waitFor(service->proxyMode(ProxyMode::smart));
        QVERIFY(m_log.isEmpty());
        QCOMPARE(service->activeProxyMode(), ProxyMode::smart);
    }

    // The real transparent mode on the fake Windows tools: a switch carries a live connection
    // across both ways, and the SOCKS port shown is the active mode's.
    void realTransparentMode()
    {
        RouteLedger ledger;
        auto runner = std::make_unique<FakeTunnelWindows>();
        FakeTunnelWindows &windows = *runner;
        const std::unique_ptr<Platform> platform = FakeTunnelWindows::platform(std::move(runner));
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            auto mode = std::make_unique<TestMode>("http", onState, m_messenger, m_log);
            m_http = mode.get();
            return mode;
        };
        modes.makeWintunProxy = [&](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<WintunProxy>(
                onState, m_messenger,
                WintunProxy::Environment{.platform = *platform,
                                         .configuredSocksPort = [] { return 0; },
                                         .apiAddresses = []() -> QCoro::Task<QSet<QString>> { co_return QSet<QString>(); },
                                         .setLatencySource = [](const QString &) {},
                                         .routes = ledger,
                                         .pollInterval = std::chrono::milliseconds(0)});
        };
        VpnService service(*m_settings, modes, &m_links);
        QCOMPARE(service.socksPort(), 0);
        connectService(service, NodeLinks::link());
        QCOMPARE(service.property("activeSocksPort").toInt(), 1080);

        QList<int> states;
        QObject::connect(&service, &VpnService::stateChanged, [&] { states << service.stateIndex(); });
        QCoro::waitFor(service.wintunMode(true));
        QVERIFY(service.wintunActive());
        QTRY_VERIFY(service.isConnected());
        QCOMPARE(states, (QList<int>{3, 0, 1, 2}));
        QCOMPARE(service.property("activeSocksPort").toInt(), 12345);
        QVERIFY(windows.running("kv-tun2socks"));
        QCOMPARE(windows.routes.size(), 1); // the node's

        states.clear();
        QCoro::waitFor(service.wintunMode(false));
        QTRY_VERIFY(service.isConnected());
        QCOMPARE(states, (QList<int>{3, 0, 1, 2}));
        QCOMPARE(m_log.last(), "http:connect " + NodeLinks::link() + " all");
        QCOMPARE(service.property("activeSocksPort").toInt(), 1080);
        QVERIFY(!windows.running("kv-tun2socks"));
        QVERIFY(windows.routes.isEmpty());
        QVERIFY(ledger.routes().isEmpty());
    }

private:
    int m_storeCount = 0;
};

QTEST_GUILESS_MAIN(TestVpnService)
#include "tst_vpn_service.moc"
