// The network diagnosis against real servers on loopback: the page check through the plain
// client (statuses, redirects, refused), the back-end check through the real transport with
// the stand-in's faults, and a probe or a cancelled request never answered from the cache.
#include "await_task.h"
#include "backend_rpc.h"
#include "controller_fixture.h"
#include "http_test_server.h"
#include "loopback_ports.h"

#include "controllers/diagnose_controller.h"
#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/http_client.h"
#include "dududur/system_dns_resolver.h"
#include "rpc/kivo_dio.h"
#include "services/setting_service.h"
#include "rpc/cache.h"
#include "rpc/system_proxy.h"
#include "util/network_error.h"

#include <QJsonObject>
#include <QtTest>

class TestDiagnoseBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_remote;

    QString page(const QString &pathAndQuery) const { return m_remote.backendUrl() + pathAndQuery; }
    void fault(QJsonObject fault)
    {
        fault.insert("method", "system.support");
        m_remote.backend->control(QStringLiteral("fault"), fault);
    }
    // A redirect chain of hops ending on the test page.
    QString chain(int hops) const
    {
        QString target = QStringLiteral("/__status?code=200");
        for (int i = 0; i < hops; ++i)
            target = QStringLiteral("/__redirect?to=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
        return target;
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_remote.start());
        m_remote.client->addInterceptor(std::make_shared<JrpcCacheInterceptor>());
    }
    void init() { m_remote.backend->control(QStringLiteral("reset")); }

    void pageStatus_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("200") << "/__status?code=200" << 200;
        QTest::newRow("204") << "/__status?code=204" << 204;
        QTest::newRow("404") << "/__status?code=404" << 404;
        QTest::newRow("502") << "/__status?code=502" << 502;
        QTest::newRow("redirected to 200") << chain(1) << 200;
        QTest::newRow("five redirects") << chain(5) << 200;
    }
    void pageStatus()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        auto fetch = DiagnoseController::pageFetch(QUrl(page(path)));
        QCOMPARE(awaitTask(fetch(HttpCancelToken::create())), status);
    }

    void pageFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("six redirects") << page(chain(6));
        QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/").arg(freePort());
    }
    void pageFailures()
    {
        QFETCH(QString, url);
        auto fetch = DiagnoseController::pageFetch(QUrl(url));
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(fetch(HttpCancelToken::create())));
    }

    // The back-end check through the real transport: each fault of the support method.
    void dataTransfer_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("restores");
        QTest::newRow("answered") << QJsonObject() << 1 << 0;
        QTest::newRow("back-end error") << QJsonObject{{"code", -500}, {"status", 500}} << 1 << 0;
        // The transport resends a dropped request once by itself: two drops fail the first call.
        QTest::newRow("dropped once") << QJsonObject{{"drop", true}, {"times", 2}} << 2 << 0;
        QTest::newRow("dropped twice") << QJsonObject{{"drop", true}} << 3 << 1;
    }
    void dataTransfer()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(int, grade);
        QFETCH(int, restores);
        if (!fault.isEmpty())
            this->fault(fault);
        ControllerFixture local;
        int restored = 0;
        DiagnoseController::Steps steps;
        steps.fetchPage = [](std::shared_ptr<HttpCancelToken>) -> QCoro::Task<int> { co_return 200; };
        steps.resolve = [](bool) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("1.2.3.4"); };
        steps.probe = [this](qint64 test, std::shared_ptr<HttpCancelToken> token) -> QCoro::Task<void> {
            auto probing = SystemProxy(*m_remote.rpc).probe(test, std::move(token));
            co_await std::move(probing);
        };
        steps.restoreTransport = [&restored]() -> QCoro::Task<void> {
            ++restored;
            co_return;
        };
        DiagnoseController::Timing timing;
        timing.pause = std::chrono::milliseconds(5);
        DiagnoseController diagnosis({.vpn = *local.vpn, .settings = *local.settings, .steps = steps, .timing = timing});
        awaitTask(diagnosis.diagnose());
        QCOMPARE(diagnosis.results()[2], grade);
        QCOMPARE(restored, restores);
    }

    // The back end stays unreachable after the transport reset: the remote API list and secure
    // endpoint come back (store and transport); when the retry answers, the built-ins stay.
    void transportRestore_data()
    {
        QTest::addColumn<bool>("retryAnswers");
        QTest::newRow("retry fails") << false;
        QTest::newRow("retry answers") << true;
    }
    void transportRestore()
    {
        QFETCH(bool, retryAnswers);
        QTemporaryDir dir;
        std::unique_ptr<SettingService> settings(SettingService::init(dir.path()));
        Cache cache(BuildConfig::cacheAesKey);
        DNS dns(cache, std::make_shared<SystemDnsResolver>());
        const QString builtIn = QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort());
        const QString remote = QStringLiteral("http://127.0.0.2:%1").arg(HttpTestServer::closedPort());
        const QString secure = QStringLiteral("http://api.kivo.test/0123456789abcdef0123456789abcdef01234567");
        KivoDio::Setup setup;
        setup.builtInApis = {builtIn};
        setup.builtInSecureUri = QUrl(BuildConfig::secureUri);
        setup.testOptions = std::make_shared<const HttpOptions>(
            HttpOptions{.connectTimeout = std::chrono::milliseconds(100), .receiveTimeout = std::chrono::milliseconds(100)});
        KivoDio dio(*settings, cache, dns, setup);
        awaitTask(dio.start());
        awaitTask(dio.updateApis({remote}, secure));

        ControllerFixture local;
        DiagnoseController::Steps steps;
        steps.fetchPage = [](std::shared_ptr<HttpCancelToken>) -> QCoro::Task<int> { co_return 200; };
        steps.resolve = [](bool) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("1.2.3.4"); };
        int probes = 0;
        steps.probe = [&probes, retryAnswers](qint64, std::shared_ptr<HttpCancelToken>) -> QCoro::Task<void> {
            if (++probes == 1 || !retryAnswers)
                throw NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused"));
            co_return;
        };
        DiagnoseController::useTransport(steps, &dio);
        DiagnoseController::Timing timing;
        timing.pause = std::chrono::milliseconds(5);
        DiagnoseController diagnosis({.vpn = *local.vpn, .settings = *local.settings, .steps = steps, .timing = timing});
        awaitTask(diagnosis.diagnose());
        QCOMPARE(diagnosis.results()[2], retryAnswers ? 2 : 3);
        if (retryAnswers) {
            QCOMPARE(dio.apis(), QStringList{builtIn});
            QCOMPARE(dio.secureUri(), QUrl(BuildConfig::secureUri));
            QCOMPARE(cache.getSync("apis"), std::nullopt);
        } else {
            QCOMPARE(dio.apis(), QStringList{remote});
            QCOMPARE(dio.secureUri(), QUrl(secure));
            QCOMPARE(cache.getSync("apis"), remote);
            QCOMPARE(cache.getSync("secure_url"), secure);
        }
        QTest::qWait(300); // lets the transport's races run out before their cache goes
    }

    // After a good probe, a probe that cannot reach the back end fails: nothing was kept.
    void probeNeverFromTheCache()
    {
        const SystemProxy system(*m_remote.rpc);
        awaitTask(system.probe(1, HttpCancelToken::create()));
        fault(QJsonObject{{"drop", true}});
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(system.probe(1, HttpCancelToken::create())));
    }

    // A cancelled request fails even when the cache holds an answer for it.
    void cancelledNeverFromTheCache()
    {
        HttpTestServer server;
        QVERIFY(server.listen());
        auto client = HttpClient::create({.baseUrl = server.baseUrl()});
        client->addInterceptor(std::make_shared<JrpcCacheInterceptor>());
        server.setReply("/api/v1/system/support", {.body = "{\"result\":{}}"});
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(QStringLiteral("/api/v1/system/support"));
        request.body = "a=1";
        QCOMPARE(awaitTask(client->fetch(request)).statusCode, 200);

        server.setReply("/api/v1/system/support", {.body = "{\"result\":{}}", .delayMs = 2000});
        HttpRequest forced = request;
        forced.extra.insert(QString::fromLatin1(JrpcCacheInterceptor::kForceRefresh), true);
        forced.cancelToken = HttpCancelToken::create();
        QTimer::singleShot(50, forced.cancelToken.get(), [token = forced.cancelToken] { token->cancel(QStringLiteral("UserCancel")); });
        try {
            awaitTask(client->fetch(forced));
            QFAIL("a cancelled request was answered");
        } catch (const NetworkError &e) {
            QCOMPARE(e.kind(), NetworkError::Kind::Cancelled);
        }
    }
};

QTEST_GUILESS_MAIN(TestDiagnoseBackend)
#include "tst_diagnose_backend.moc"
