#include "dududur/http_client.h"
#include "await_task.h"
#include "http_test_server.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;
using Kind = NetworkError::Kind;
Q_DECLARE_METATYPE(NetworkError::Kind)

namespace {
// Records the order in which the hooks ran; may answer or rescue.
class RecordingInterceptor : public HttpInterceptor
{
public:
    RecordingInterceptor(QString name, QStringList &log) : m_name(std::move(name)), m_log(log) {}

    std::optional<HttpResponse> answer;
    std::optional<HttpResponse> rescue;

    QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest &request) override
    {
        m_log << m_name + ".request";
        request.setHeader("X-Seen-By", request.header("X-Seen-By") + m_name.toLatin1());
        co_return std::optional(answer);
    }
    QCoro::Task<void> onResponse(HttpResponse &) override
    {
        m_log << m_name + ".response";
        co_return;
    }
    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest &, const NetworkError &) override
    {
        m_log << m_name + ".error";
        co_return std::optional(rescue);
    }

private:
    QString m_name;
    QStringList &m_log;
};

std::optional<NetworkError> failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const NetworkError &error) {
        return error;
    }
    return std::nullopt;
}
} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        server = std::make_unique<HttpTestServer>();
        QVERIFY(server->listen());
        client = HttpClient::create({.baseUrl = server->baseUrl()});
    }

    void answersOfAnyStatusAreResponses_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("204") << 204;
        QTest::newRow("400") << 400;
        QTest::newRow("401") << 401;
        QTest::newRow("404") << 404;
        QTest::newRow("418") << 418;
        QTest::newRow("500") << 500;
        QTest::newRow("502") << 502;
    }
    void answersOfAnyStatusAreResponses()
    {
        QFETCH(int, status);
        server->setReply("/x", {.status = status, .headers = {{"X-A", "1"}, {"X-A", "2"}}, .body = status == 204 ? "" : "not json <"});
        const HttpResponse r = awaitTask(client->get("/x"));
        QCOMPARE(r.statusCode, status);
        QCOMPARE(r.body, status == 204 ? QByteArray() : QByteArray("not json <"));
        QCOMPARE(r.header("x-a"), QByteArray("1, 2")); // Qt folds repeated headers
    }

    void requestCarriesBaseUrlQueryHeadersAndBody()
    {
        server->setReply("/api/v1/users/login", {.body = "{}"});
        client->setOptions({.baseUrl = server->baseUrl() + "/", .headers = {{"User-Agent", "kivo-test"}}});
        HttpRequest request;
        request.query.addQueryItem("token", "a+b&c=d");
        request.query.addQueryItem("id", "7");
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        awaitTask(client->post("api/v1/users/login", "name=x", request));
        const auto &seen = server->requests().constLast();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.target, QByteArray("/api/v1/users/login?token=a%2Bb%26c%3Dd&id=7"));
        QCOMPARE(seen.body, QByteArray("name=x"));
        QCOMPARE(seen.header("User-Agent"), QByteArray("kivo-test"));
    }

    void failuresWithoutAnswerAreNetworkErrors_data()
    {
        QTest::addColumn<HttpTestServer::Reply>("reply");
        QTest::addColumn<int>("receiveTimeoutMs");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("no answer in time") << HttpTestServer::Reply{.silent = true} << 200 << Kind::ReceiveTimeout;
        QTest::newRow("late answer") << HttpTestServer::Reply{.delayMs = 1000} << 200 << Kind::ReceiveTimeout;
        QTest::newRow("body stalls") << HttpTestServer::Reply{.chunks = {"a", "b"}, .chunkIntervalMs = 1000} << 200
                                     << Kind::ReceiveTimeout;
        QTest::newRow("connection dropped") << HttpTestServer::Reply{.drop = true} << 0 << Kind::Other;
    }
    void failuresWithoutAnswerAreNetworkErrors()
    {
        QFETCH(HttpTestServer::Reply, reply);
        QFETCH(int, receiveTimeoutMs);
        QFETCH(Kind, kind);
        server->setReply("/slow", reply);
        HttpRequest request;
        if (receiveTimeoutMs)
            request.receiveTimeout = std::chrono::milliseconds(receiveTimeoutMs);
        const auto failure = failureOf(client->get("/slow", request));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), kind);
    }

    void refusedConnection()
    {
        auto refused = HttpClient::create({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort())});
        const auto failure = failureOf(refused->get("/"));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), Kind::Refused);
    }

    void slowChunksWithinTheReceiveTimeoutArrive()
    {
        server->setReply("/chunks", {.chunks = {"ab", "cd", "ef"}, .chunkIntervalMs = 100});
        HttpRequest request;
        request.receiveTimeout = 400ms;
        QCOMPARE(awaitTask(client->get("/chunks", request)).body, QByteArray("abcdef"));
    }

    void cancellation()
    {
        server->setReply("/wait", {.silent = true});
        HttpRequest request;
        request.cancelToken = HttpCancelToken::create();
        QTimer::singleShot(50, request.cancelToken.get(), [token = request.cancelToken] { token->cancel("user left"); });
        const auto failure = failureOf(client->get("/wait", request));
        QVERIFY(failure);
        QCOMPARE(failure->kind(), Kind::Cancelled);
        QCOMPARE(failure->message(), QStringLiteral("user left"));

        // An already cancelled token sends nothing.
        const int before = server->requestCount();
        QCOMPARE(failureOf(client->get("/wait", request))->kind(), Kind::Cancelled);
        QTest::qWait(50);
        QCOMPARE(server->requestCount(), before);
    }

    void interceptorsRunInOrder()
    {
        QStringList log;
        auto a = std::make_shared<RecordingInterceptor>("A", log);
        auto b = std::make_shared<RecordingInterceptor>("B", log);
        client->addInterceptor(a);
        client->addInterceptor(b);
        server->setReply("/ok", {.body = "ok"});
        awaitTask(client->get("/ok"));
        QCOMPARE(log, QStringList({"A.request", "B.request", "A.response", "B.response"}));
        QCOMPARE(server->requests().constLast().header("X-Seen-By"), QByteArray("AB"));

        // An interceptor answering from onRequest: nothing is sent, later hooks are skipped.
        log.clear();
        a->answer = HttpResponse{.statusCode = 200, .body = "from A"};
        const int before = server->requestCount();
        QCOMPARE(awaitTask(client->get("/ok")).body, QByteArray("from A"));
        QCOMPARE(log, QStringList({"A.request"}));
        QCOMPARE(server->requestCount(), before);
    }

    void errorInterceptorTurnsFailureIntoAnswer()
    {
        QStringList log;
        auto a = std::make_shared<RecordingInterceptor>("A", log);
        auto b = std::make_shared<RecordingInterceptor>("B", log);
        b->rescue = HttpResponse{.statusCode = 200, .body = "rescued"};
        client->addInterceptor(a);
        client->addInterceptor(b);
        server->setReply("/gone", {.drop = true});
        const HttpResponse r = awaitTask(client->get("/gone"));
        QCOMPARE(r.body, QByteArray("rescued"));
        QVERIFY(r.request.url.toString().endsWith("/gone"));
        QCOMPARE(log, QStringList({"A.request", "B.request", "A.error", "B.error"}));
    }

    void streamedBody()
    {
        server->setReply("/stream", {.chunks = {"one", "two", "three"}, .chunkIntervalMs = 30});
        HttpRequest request;
        request.streamBody = true;
        const HttpResponse r = awaitTask(client->get("/stream", request));
        QVERIFY(r.stream);
        QVERIFY(r.body.isEmpty());
        QByteArray all;
        int pieces = 0;
        awaitTask([&]() -> QCoro::Task<void> {
            while (auto piece = co_await r.stream->read()) {
                all += *piece;
                ++pieces;
            }
        }());
        QCOMPARE(all, QByteArray("onetwothree"));
        QVERIFY(pieces >= 3);
    }

    void downloadReportsProgressAndWritesWholeFile()
    {
        QByteArray payload(3 * 1024 * 1024, Qt::Uninitialized);
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(i * 31 % 251);
        // In pieces, so that progress is reported more than once however busy the machine is.
        QByteArrayList pieces;
        for (qsizetype at = 0; at < payload.size(); at += 1024 * 1024)
            pieces << payload.mid(at, 1024 * 1024);
        server->setReply("/file", {.chunks = pieces, .chunkIntervalMs = 50, .knownLength = true});
        QTemporaryDir dir;
        const QString path = dir.filePath("kivotest.cache");
        QList<qint64> progress;
        qint64 total = 0;
        const HttpResponse r = awaitTask(client->download("/file", path, [&](qint64 received, qint64 expected) {
            progress << received;
            total = expected;
        }));
        QCOMPARE(r.statusCode, 200);
        QVERIFY(progress.size() > 1);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.constLast(), payload.size());
        QCOMPARE(total, payload.size());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), payload);
    }

    void failedDownloadLeavesFileAlone_data()
    {
        QTest::addColumn<HttpTestServer::Reply>("reply");
        QTest::newRow("404") << HttpTestServer::Reply{.status = 404, .body = "missing"};
        QTest::newRow("cut off") << HttpTestServer::Reply{.chunks = {"partial"}, .chunkIntervalMs = 1000};
    }
    void failedDownloadLeavesFileAlone()
    {
        QFETCH(HttpTestServer::Reply, reply);
        server->setReply("/file", reply);
        QTemporaryDir dir;
        const QString path = dir.filePath("installer.exe");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("previous");
        }
        HttpRequest request;
        request.receiveTimeout = 200ms;
        try {
            const HttpResponse r = awaitTask(client->download("/file", path, {}, request));
            QCOMPARE(r.statusCode, 404);
            QCOMPARE(r.body, QByteArray("missing"));
        } catch (const NetworkError &error) {
            QCOMPARE(error.kind(), Kind::ReceiveTimeout);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("previous"));
    }

    void explicitProxyIsUsed()
    {
        // The test server plays the proxy: it sees the absolute-form request line.
        HttpTestServer proxy;
        QVERIFY(proxy.listen());
        proxy.setReply("/via", {.body = "proxied"});
        auto proxied = HttpClient::create(
            {.baseUrl = "http://kivo-api.test", .proxy = QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port())});
        QCOMPARE(awaitTask(proxied->get("/via")).body, QByteArray("proxied"));
        QCOMPARE(proxy.requests().constLast().target, QByteArray("http://kivo-api.test/via"));
    }

    void requestKeepsClientAlive()
    {
        server->setReply("/late", {.body = "late", .delayMs = 100});
        auto task = client->get("/late");
        client.reset();
        QCOMPARE(awaitTask(std::move(task)).body, QByteArray("late"));
    }

private:
    std::unique_ptr<HttpTestServer> server;
    std::shared_ptr<HttpClient> client;
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
