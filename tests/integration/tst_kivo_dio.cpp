#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/system_dns_resolver.h"
#include "await_task.h"
#include "http_test_server.h"
#include "rpc/cache.h"
#include "rpc/kivo_dio.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString kRemoteSecure = QStringLiteral("http://api.kivo.test/0123456789abcdef0123456789abcdef01234567");
}

// The base-URL holder over real settings, restarted by making a new one. Every client it makes
// talks HTTP/2 over TLS, so the candidates here are closed loopback ports: races end quickly and
// only the holder's own decisions are looked at (the race itself is covered with FastDio).
class TestKivoDio : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        settings.reset(SettingService::init(dir->path()));
        cache = std::make_unique<Cache>(BuildConfig::cacheAesKey);
        dns = std::make_unique<DNS>(*cache, std::make_shared<SystemDnsResolver>());
        builtIn = QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort());
        remoteA = QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort());
        remoteB = QStringLiteral("http://127.0.0.2:%1").arg(HttpTestServer::closedPort());
    }
    void cleanup()
    {
        QTest::qWait(400); // lets races started by get() run out before their cache goes
        dio.reset();
    }

    void startsWithBuiltInValues()
    {
        start();
        QCOMPARE(dio->apis(), QStringList{builtIn});
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
        QCOMPARE(dio->get()->options().baseUrl, builtIn);
    }

    void restartUsesRemoteValuesFromTheFirstRequest()
    {
        start();
        awaitTask(dio->updateApis({remoteA, remoteB}, kRemoteSecure));
        QTRY_COMPARE(dio->apiIps(), (QSet<QString>{"127.0.0.1", "127.0.0.2"}));
        awaitTask(cache->set("baseUrl", remoteB)); // as a race won by B leaves it

        QTest::qWait(400);
        dio.reset();
        settings.reset(SettingService::init(dir->path()));
        cache = std::make_unique<Cache>(BuildConfig::cacheAesKey);
        dns = std::make_unique<DNS>(*cache, std::make_shared<SystemDnsResolver>());
        start();
        QCOMPARE(dio->apis(), (QStringList{remoteA, remoteB}));
        QCOMPARE(dio->secureUri(), QUrl(kRemoteSecure));
        QCOMPARE(dio->dududur().options()->baseUrls, (QStringList{remoteA, remoteB}));
        QCOMPARE(dio->dududur().options()->secureUri, QUrl(kRemoteSecure));
        QCOMPARE(cache->getSync("baseUrl"), remoteB); // FastDio reuses it for the first client
    }

    // The transparent mode waits for a resolution under way and hears of a changed set.
    void apiAddressesSettle()
    {
        start();
        QSignalSpy changed(dio.get(), &KivoDio::apiIpsChanged);
        QCOMPARE(awaitTask(dio->settledApiIps(2s)), QSet<QString>()); // nothing under way: at once
        awaitTask(dio->updateApis({remoteA, remoteB}, kRemoteSecure));
        QCOMPARE(awaitTask(dio->settledApiIps(2s)), (QSet<QString>{"127.0.0.1", "127.0.0.2"}));
        QCOMPARE(changed.size(), 1);
        awaitTask(dio->updateApis({remoteB, remoteA}, kRemoteSecure)); // the same addresses again
        QCOMPARE(awaitTask(dio->settledApiIps(2s)), (QSet<QString>{"127.0.0.1", "127.0.0.2"}));
        QCOMPARE(changed.size(), 1);
        // A name is looked up in the background: the answer waits for it.
        QSignalSpy settled(dio.get(), &KivoDio::apiIpsSettled);
        awaitTask(dio->updateApis({QStringLiteral("http://localhost:%1").arg(HttpTestServer::closedPort())}, kRemoteSecure));
        QCOMPARE(settled.size(), 0);
        QCOMPARE(awaitTask(dio->settledApiIps(2s)), QSet<QString>{"127.0.0.1"});
        QCOMPARE(settled.size(), 1);
        QCOMPARE(changed.size(), 2);
    }

    void legacyPlainCopiesAreReadWhenNoEntryExists()
    {
        settings->setString(SettingKeys::apis, remoteB);
        settings->setString(SettingKeys::secureUrl, kRemoteSecure);
        start();
        QCOMPARE(dio->apis(), QStringList{remoteB});
        QCOMPARE(dio->secureUri(), QUrl(kRemoteSecure));
        // A new list from the server replaces the legacy copies.
        awaitTask(dio->updateApis({remoteA}, kRemoteSecure));
        QCOMPARE(settings->getString(SettingKeys::apis), std::nullopt);
        QCOMPARE(settings->getString(SettingKeys::secureUrl), std::nullopt);
    }

    void malformedRememberedValuesFallBack_data()
    {
        QTest::addColumn<QString>("apisEntry");
        QTest::addColumn<QString>("secureEntry");
        QTest::newRow("no URL in the list") << "nonsense ftp://files.test mailto:a@b" << "no-authority";
        QTest::newRow("empty items only") << "   " << "http://host.test";
        QTest::newRow("entries that do not decrypt") << "!garbage!" << "!garbage!";
    }
    void malformedRememberedValuesFallBack()
    {
        QFETCH(QString, apisEntry);
        QFETCH(QString, secureEntry);
        Cache writer(BuildConfig::cacheAesKey);
        awaitTask(writer.init(*settings));
        if (apisEntry.startsWith(u'!')) {
            settings->setString(u"__cache__:apis", apisEntry);
            settings->setString(u"__cache__:secure_url", secureEntry);
        } else {
            awaitTask(writer.set("apis", apisEntry));
            awaitTask(writer.set("secure_url", secureEntry));
        }
        start();
        QCOMPARE(dio->apis(), QStringList{builtIn});
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
    }

    void duplicatesAreDroppedKeepingOrder()
    {
        start();
        awaitTask(dio->updateApis({remoteB, remoteA, remoteB}, std::nullopt));
        QCOMPARE(dio->apis(), (QStringList{remoteB, remoteA}));
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
    }

    void sameListInAnotherOrderKeepsTheClient()
    {
        start();
        awaitTask(dio->updateApis({remoteA, remoteB}, kRemoteSecure));
        const auto fast = dio->dududur().fastDio();
        awaitTask(dio->updateApis({remoteB, remoteA}, kRemoteSecure));
        QCOMPARE(dio->dududur().fastDio(), fast);
        awaitTask(dio->updateApis({remoteB}, kRemoteSecure));
        QVERIFY(dio->dududur().fastDio() != fast);
    }

    void workingClientGetsAFreshResponseCache()
    {
        start();
        const auto client = dio->get();
        QCOMPARE(client->interceptors().size(), size_t(1));
        QVERIFY(std::dynamic_pointer_cast<JrpcCacheInterceptor>(client->interceptors().front()));
        awaitTask(dio->updateApis({remoteA}, std::nullopt));
        const auto replaced = dio->get();
        QVERIFY(replaced != client);
        QVERIFY(replaced->interceptors().front() != client->interceptors().front());
    }

    void resetReturnsToBuiltInValues()
    {
        start();
        awaitTask(dio->updateApis({remoteA, remoteB}, kRemoteSecure));
        awaitTask(cache->set("baseUrl", remoteB));
        awaitTask(dio->reset());
        QCOMPARE(dio->apis(), QStringList{builtIn});
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
        QCOMPARE(cache->getSync("baseUrl"), std::nullopt);
        QCOMPARE(cache->getSync("apis"), std::nullopt);
        QCOMPARE(cache->getSync("secure_url"), std::nullopt);
        QCOMPARE(dio->get()->options().baseUrl, builtIn);
    }

private:
    void start()
    {
        dio.reset();
        KivoDio::Setup setup;
        setup.builtInApis = {builtIn};
        setup.builtInSecureUri = QUrl(BuildConfig::secureUri);
        setup.testOptions = testOptions;
        dio = std::make_unique<KivoDio>(*settings, *cache, *dns, setup);
        awaitTask(dio->start());
    }

    std::shared_ptr<const HttpOptions> testOptions =
        std::make_shared<const HttpOptions>(HttpOptions{.connectTimeout = 100ms, .receiveTimeout = 100ms});
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingService> settings;
    std::unique_ptr<Cache> cache;
    std::unique_ptr<DNS> dns;
    std::unique_ptr<KivoDio> dio;
    QString builtIn, remoteA, remoteB;
};

QTEST_GUILESS_MAIN(TestKivoDio)
#include "tst_kivo_dio.moc"
