#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/system_dns_resolver.h"
#include "http_test_server.h"
#include "rpc/kivo_dio.h"
#include "services/setting_keys.h"
#include "services/setting_service.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString kRemoteSecure = QStringLiteral("http://api.kivo.test/0123456789abcdef0123456789abcdef01234567");
}

// The base-URL holder over real settings and loopback servers, restarted by making a new one.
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
        builtIn = std::make_unique<HttpTestServer>();
        remoteA = std::make_unique<HttpTestServer>();
        remoteB = std::make_unique<HttpTestServer>(); // on a second loopback address
        QVERIFY(builtIn->listen());
        QVERIFY(remoteA->listen());
        QVERIFY(remoteB->listen(QHostAddress("127.0.0.2")));
        builtIn->setReply("/api/status", {});
        remoteA->setReply("/api/status", {.status = 503});
        remoteB->setReply("/api/status", {});
    }

    void startsWithBuiltInValues()
    {
        auto dio = start();
        QCOMPARE(dio->apis(), QStringList{builtIn->baseUrl()});
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
        QCOMPARE(dio->get()->options().baseUrl, builtIn->baseUrl());
    }

    void restartUsesRemoteValuesFromTheFirstRequest()
    {
        {
            auto dio = start();
            QCoro::waitFor(dio->updateApis({remoteA->baseUrl(), remoteB->baseUrl()}, kRemoteSecure));
            QCoro::waitFor(dio->forceTest());
            QCOMPARE(dio->get()->options().baseUrl, remoteB->baseUrl());
            QTRY_COMPARE(dio->apiIps(), (QSet<QString>{"127.0.0.1", "127.0.0.2"}));
        }
        settings.reset(SettingService::init(dir->path()));
        cache = std::make_unique<Cache>(BuildConfig::cacheAesKey);
        auto restarted = start();
        QCOMPARE(restarted->apis(), (QStringList{remoteA->baseUrl(), remoteB->baseUrl()}));
        QCOMPARE(restarted->secureUri(), QUrl(kRemoteSecure));
        QCOMPARE(restarted->get()->options().baseUrl, remoteB->baseUrl()); // remembered winner
    }

    void legacyPlainCopiesAreReadWhenNoEntryExists()
    {
        settings->setString(SettingKeys::apis, remoteB->baseUrl());
        settings->setString(SettingKeys::secureUrl, kRemoteSecure);
        auto dio = start();
        QCOMPARE(dio->apis(), QStringList{remoteB->baseUrl()});
        QCOMPARE(dio->secureUri(), QUrl(kRemoteSecure));
        // A new list from the server replaces the legacy copies.
        QCoro::waitFor(dio->updateApis({remoteA->baseUrl()}, kRemoteSecure));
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
        QCoro::waitFor(writer.init(settings.get()));
        if (apisEntry.startsWith(u'!')) {
            settings->setString(u"__cache__:apis", apisEntry);
            settings->setString(u"__cache__:secure_url", secureEntry);
        } else {
            QCoro::waitFor(writer.set("apis", apisEntry));
            QCoro::waitFor(writer.set("secure_url", secureEntry));
        }
        auto dio = start();
        QCOMPARE(dio->apis(), QStringList{builtIn->baseUrl()});
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
    }

    void duplicatesAreDroppedKeepingOrder()
    {
        auto dio = start();
        QCoro::waitFor(dio->updateApis({remoteB->baseUrl(), remoteA->baseUrl(), remoteB->baseUrl()}, std::nullopt));
        QCOMPARE(dio->apis(), (QStringList{remoteB->baseUrl(), remoteA->baseUrl()}));
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
    }

    void sameListInAnotherOrderKeepsTheClient()
    {
        auto dio = start();
        QCoro::waitFor(dio->updateApis({remoteA->baseUrl(), remoteB->baseUrl()}, kRemoteSecure));
        const auto fast = dio->dududur().fastDio();
        QCoro::waitFor(dio->updateApis({remoteB->baseUrl(), remoteA->baseUrl()}, kRemoteSecure));
        QCOMPARE(dio->dududur().fastDio(), fast);
        QCoro::waitFor(dio->updateApis({remoteB->baseUrl()}, kRemoteSecure));
        QVERIFY(dio->dududur().fastDio() != fast);
    }

    void workingClientCachesAnswersTestClientsDoNot()
    {
        builtIn->setReply("/api/v1/system/config", {.body = "{\"result\":{}}"});
        auto dio = start();
        auto client = dio->get();
        QCOMPARE(client->interceptors().size(), size_t(1));
        QCoro::waitFor(client->post("/api/v1/system/config", "a=1"));
        QCoro::waitFor(client->post("/api/v1/system/config", "a=1"));
        QCOMPARE(builtIn->requestCount("/api/v1/system/config"), 1);
    }

    void resetReturnsToBuiltInValues()
    {
        auto dio = start();
        QCoro::waitFor(dio->updateApis({remoteA->baseUrl(), remoteB->baseUrl()}, kRemoteSecure));
        QCoro::waitFor(dio->forceTest());
        QVERIFY(cache->getSync("baseUrl"));
        QCoro::waitFor(dio->reset());
        QCOMPARE(dio->apis(), QStringList{builtIn->baseUrl()});
        QCOMPARE(dio->secureUri(), QUrl(BuildConfig::secureUri));
        QCOMPARE(cache->getSync("baseUrl"), std::nullopt);
        QCOMPARE(cache->getSync("apis"), std::nullopt);
        QCOMPARE(cache->getSync("secure_url"), std::nullopt);
        QCOMPARE(dio->get()->options().baseUrl, builtIn->baseUrl());
    }

private:
    std::unique_ptr<KivoDio> start()
    {
        KivoDio::Setup setup;
        setup.builtInApis = {builtIn->baseUrl()};
        setup.builtInSecureUri = QUrl(BuildConfig::secureUri);
        setup.testOptions = testOptions;
        auto dio = std::make_unique<KivoDio>(*settings, *cache, *dns, setup);
        QCoro::waitFor(dio->start());
        return dio;
    }

    std::shared_ptr<const HttpOptions> testOptions =
        std::make_shared<const HttpOptions>(HttpOptions{.connectTimeout = 300ms, .receiveTimeout = 700ms});
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingService> settings;
    std::unique_ptr<Cache> cache;
    std::unique_ptr<DNS> dns;
    std::unique_ptr<HttpTestServer> builtIn, remoteA, remoteB;
};

QTEST_GUILESS_MAIN(TestKivoDio)
#include "tst_kivo_dio.moc"
