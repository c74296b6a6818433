#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/fast_dio.h"
#include "await_task.h"
#include "http_test_server.h"
#include "services/setting_service.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Reply = HttpTestServer::Reply;
Q_DECLARE_METATYPE(QList<HttpTestServer::Reply>)

// Three candidate servers on loopback; short test time-outs keep the waiting small.
class TestFastDio : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        now = 0ms;
        dir = std::make_unique<QTemporaryDir>();
        settings.reset(SettingService::init(dir->path()));
        cache = std::make_unique<Cache>(BuildConfig::cacheAesKey);
        awaitTask(cache->init(*settings));
        servers.clear();
        for (int i = 0; i < 3; ++i) {
            servers.push_back(std::make_unique<HttpTestServer>());
            QVERIFY(servers.back()->listen());
        }
    }

    void singleBaseUrlSendsNoStatusRequest()
    {
        servers[0]->setReply("/api/status", {});
        auto fast = make({servers[0]->baseUrl()});
        const auto client = awaitTask(fast->asyncGet());
        QCOMPARE(client->options().baseUrl, servers[0]->baseUrl());
        QCOMPARE(fast->baseUrl(), servers[0]->baseUrl());
        awaitTask(fast->forceTest());
        QTest::qWait(50);
        QCOMPARE(servers[0]->requestCount("/api/status"), 0);
    }

    void race_data()
    {
        QTest::addColumn<QList<Reply>>("replies");
        QTest::addColumn<int>("winner");
        QTest::newRow("only the third answers 200, after 800 ms")
            << QList<Reply>{{.status = 503}, {.drop = true}, {.delayMs = 800}} << 2;
        QTest::newRow("204 counts as failure") << QList<Reply>{{.status = 204}, {.delayMs = 300}, {.status = 500}} << 1;
        QTest::newRow("all failing: the first to fail wins")
            << QList<Reply>{{.delayMs = 50, .drop = true}, {.delayMs = 70, .drop = true}, {.delayMs = 90, .drop = true}} << 0;
        QTest::newRow("fastest healthy wins")
            << QList<Reply>{{.delayMs = 400}, {.delayMs = 100}, {.delayMs = 250}} << 1;
    }
    void race()
    {
        QFETCH(QList<Reply>, replies);
        QFETCH(int, winner);
        for (int i = 0; i < 3; ++i)
            servers[i]->setReply("/api/status", replies[i]);
        auto fast = make(urls());
        const auto client = awaitTask(fast->asyncGet());
        const QString expected = servers[winner]->baseUrl();
        QCOMPARE(client->options().baseUrl, expected);
        QCOMPARE(fast->baseUrl(), expected);
        QCOMPARE(cache->getSync("baseUrl"), expected);
        QVERIFY(!fast->testing());
    }

    void rememberedBaseUrl_data()
    {
        QTest::addColumn<bool>("inList");
        QTest::newRow("still a candidate: reused") << true;
        QTest::newRow("no longer a candidate: ignored") << false;
    }
    void rememberedBaseUrl()
    {
        QFETCH(bool, inList);
        const QString remembered = inList ? servers[1]->baseUrl() : QStringLiteral("http://127.0.0.9:1");
        awaitTask(cache->set("baseUrl", remembered));
        for (auto &server : servers)
            server->setReply("/api/status", {.delayMs = 200});
        auto fast = make(urls());
        // Before any race has finished, the client is bound to the remembered URL or the first one.
        QCOMPARE(fast->get()->options().baseUrl, inList ? remembered : servers[0]->baseUrl());
    }

    void retestsAtMostEveryDuration()
    {
        for (auto &server : servers)
            server->setReply("/api/status", {});
        auto fast = make(urls());
        awaitTask(fast->asyncGet());
        QTRY_COMPARE(statusRequests(), 3);

        now += 9min;
        fast->get();
        QTest::qWait(100);
        QCOMPARE(statusRequests(), 3);

        now += 1min;
        fast->get();
        QTRY_COMPARE(statusRequests(), 6);

        awaitTask(fast->forceTest());
        QTRY_COMPARE(statusRequests(), 9);
    }

    void callersDuringARaceKeepTheCurrentClient()
    {
        for (auto &server : servers)
            server->setReply("/api/status", {.delayMs = 300});
        auto fast = make(urls());
        const auto first = fast->get();
        QVERIFY(fast->testing());
        QCOMPARE(fast->get(), first);
        QTRY_VERIFY(!fast->testing());
        QCOMPARE(statusRequests(), 3);
    }

    void testClientsAreMarked()
    {
        QList<bool> made;
        for (auto &server : servers)
            server->setReply("/api/status", {});
        DududurOptions options = optionsFor(urls());
        options.onDioCreated = [&](HttpClient &, bool isTest) { made << isTest; };
        auto fast = FastDio::create(options, *cache);
        awaitTask(fast->asyncGet());
        QCOMPARE(made.count(true), 3);
        QCOMPARE(made.count(false), 2); // the first client, then the winner's
    }

private:
    QStringList urls() const
    {
        QStringList list;
        for (const auto &server : servers)
            list << server->baseUrl();
        return list;
    }
    int statusRequests() const
    {
        int count = 0;
        for (const auto &server : servers)
            count += server->requestCount("/api/status");
        return count;
    }
    DududurOptions optionsFor(const QStringList &baseUrls)
    {
        return DududurOptions{
            .baseUrls = baseUrls,
            .testOptions = std::make_shared<const HttpOptions>(HttpOptions{.connectTimeout = 300ms, .receiveTimeout = 1200ms}),
            .clock = [this] { return qint64(now.count()); },
        };
    }
    std::shared_ptr<FastDio> make(const QStringList &baseUrls) { return FastDio::create(optionsFor(baseUrls), *cache); }

    std::chrono::milliseconds now{};
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingService> settings;
    std::unique_ptr<Cache> cache;
    std::vector<std::unique_ptr<HttpTestServer>> servers;
};

QTEST_GUILESS_MAIN(TestFastDio)
#include "tst_fast_dio.moc"
