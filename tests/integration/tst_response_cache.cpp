#include "dududur/http_client.h"
#include "await_task.h"
#include "http_test_server.h"
#include "rpc/cache.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

namespace {
struct Call
{
    QVariantMap extra;
    QByteArray body = "a=1";
};
} // namespace
Q_DECLARE_METATYPE(Call)

class TestResponseCache : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        now = 0ms;
        server = std::make_unique<HttpTestServer>();
        QVERIFY(server->listen());
        server->setReply("/api/v1/nodes/list", {.body = "{\"result\":[1,2]}"});
        server->setReply("/api/v1/plain", {.body = "<html>not json"});
        server->setReply("/api/v1/broken", {.status = 500, .body = "{\"error\":{\"code\":1,\"message\":\"x\"}}"});
        client = makeClient();
    }

    void repeatedCalls_data()
    {
        QTest::addColumn<Call>("first");
        QTest::addColumn<Call>("second");
        QTest::addColumn<int>("gapSeconds");
        QTest::addColumn<int>("requests");
        QTest::newRow("5 s apart") << Call{} << Call{} << 5 << 1;
        QTest::newRow("11 s apart") << Call{} << Call{} << 11 << 2;
        QTest::newRow("forceRefresh 2 s later") << Call{} << Call{{{"forceRefresh", true}}} << 2 << 2;
        QTest::newRow("maxAge 60 s, 30 s later") << Call{{{"maxAge", 60'000}}} << Call{} << 30 << 1;
        QTest::newRow("maxAge 60 s, 61 s later") << Call{{{"maxAge", 60'000}}} << Call{} << 61 << 2;
        QTest::newRow("noCache stores nothing") << Call{{{"noCache", true}}} << Call{} << 1 << 2;
        QTest::newRow("other parameters") << Call{} << Call{{}, "a=2"} << 1 << 2;
        QTest::newRow("no body differs from empty body") << Call{{}, QByteArray()} << Call{{}, ""} << 1 << 2;
    }
    void repeatedCalls()
    {
        QFETCH(Call, first);
        QFETCH(Call, second);
        QFETCH(int, gapSeconds);
        QFETCH(int, requests);
        const HttpResponse a = call("/api/v1/nodes/list", first);
        now += std::chrono::seconds(gapSeconds);
        const HttpResponse b = call("/api/v1/nodes/list", second);
        QCOMPARE(server->requestCount("/api/v1/nodes/list"), requests);
        QCOMPARE(b.statusCode, 200);
        QCOMPARE(b.body, a.body);
    }

    void answerThatIsNotJsonIsCachedLikeAnyOther()
    {
        QCOMPARE(call("/api/v1/plain").body, QByteArray("<html>not json"));
        QCOMPARE(call("/api/v1/plain").body, QByteArray("<html>not json"));
        QCOMPARE(server->requestCount("/api/v1/plain"), 1);
    }

    void errorStatusIsNotCached()
    {
        QCOMPARE(call("/api/v1/broken").statusCode, 500);
        QCOMPARE(call("/api/v1/broken").statusCode, 500);
        QCOMPARE(server->requestCount("/api/v1/broken"), 2);
        server->close();
        QVERIFY_THROWS_EXCEPTION(NetworkError, call("/api/v1/broken"));
    }

    void networkDownServesRecentAnswer_data()
    {
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("served");
        QTest::newRow("9 minutes") << 9 * 60 << true;
        QTest::newRow("10 minutes") << 10 * 60 << false;
    }
    void networkDownServesRecentAnswer()
    {
        QFETCH(int, ageSeconds);
        QFETCH(bool, served);
        const HttpResponse good = call("/api/v1/nodes/list");
        server->close();
        now += std::chrono::seconds(ageSeconds);
        // forceRefresh goes to the network, which is down; the stale rule still applies.
        const Call forced{{{"forceRefresh", true}}};
        if (served) {
            QCOMPARE(call("/api/v1/nodes/list", forced).body, good.body);
        } else {
            QVERIFY_THROWS_EXCEPTION(NetworkError, call("/api/v1/nodes/list", forced));
        }
    }

    void newClientStartsEmpty()
    {
        call("/api/v1/nodes/list");
        client = makeClient();
        call("/api/v1/nodes/list");
        QCOMPARE(server->requestCount("/api/v1/nodes/list"), 2);
    }

private:
    std::shared_ptr<HttpClient> makeClient()
    {
        auto made = HttpClient::create({.baseUrl = server->baseUrl(), .receiveTimeout = 2s});
        made->addInterceptor(std::make_shared<JrpcCacheInterceptor>([this] { return qint64(now.count()); }));
        return made;
    }

    HttpResponse call(const QString &path, const Call &how = {})
    {
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(path);
        request.query.addQueryItem("token", "t");
        request.body = how.body;
        request.extra = how.extra;
        return awaitTask(client->fetch(request));
    }

    std::chrono::milliseconds now{};
    std::unique_ptr<HttpTestServer> server;
    std::shared_ptr<HttpClient> client;
};

QTEST_GUILESS_MAIN(TestResponseCache)
#include "tst_response_cache.moc"
