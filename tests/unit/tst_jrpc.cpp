#include "build_config.h"
#include "dududur/http_client.h"
#include "await_task.h"
#include "http_test_server.h"
#include "rpc/jrpc.h"
#include "rpc/jrpc_error.h"
#include "rpc/kivo_module.h"
#include "services/setting_service.h"
#include "util/app_info.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Records what reached the client, after the module built the request.
class RecordingInterceptor : public HttpInterceptor
{
public:
    QList<HttpRequest> requests;
    QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest &request) override
    {
        requests.append(request);
        co_return std::nullopt;
    }
};

QString identityPrefix()
{
    return QStringLiteral("version=1.0.0&version_code=%1&os=windows&os_version=10.0&manufacturer=unknown&model=unknown"
                          "&channel=1&channel_type=0")
        .arg(QString::fromLatin1(BuildConfig::buildNumber));
}
} // namespace

Q_DECLARE_METATYPE(std::optional<JrpcParams>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QVariantMap>)

class TestJrpc : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SettingService> m_settings;
    std::unique_ptr<AppInfo> m_appInfo;
    std::unique_ptr<HttpTestServer> m_server;
    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<RecordingInterceptor> m_recorder;
    std::unique_ptr<Jrpc> m_jrpc;
    qint64 m_id = 0;
    QString m_token;

    KivoRpcContext context() { return {*m_jrpc, *m_appInfo, {[this] { return m_id; }, [this] { return m_token; }}}; }

private slots:
    void init()
    {
        m_settings.reset(SettingService::init(m_dir.path()));
        m_settings->remove(u"udid");
        m_appInfo = std::make_unique<AppInfo>(
            *m_settings,
            [] { return DeviceInfo{QStringLiteral("pc"), 4, 4096, QStringLiteral(R"x("Windows 10 Pro" 10.0 (Build 19045))x")}; },
            m_dir.filePath(QStringLiteral("no-meta.json")));
        QTest::ignoreMessage(QtWarningMsg, "read assets meta failed.");
        m_appInfo->init();
        m_server = std::make_unique<HttpTestServer>();
        QVERIFY(m_server->listen());
        m_client = HttpClient::create({.baseUrl = m_server->baseUrl()});
        m_recorder = std::make_shared<RecordingInterceptor>();
        m_client->addInterceptor(m_recorder);
        m_jrpc = std::make_unique<Jrpc>([this] { return m_client; });
        m_id = 0;
        m_token.clear();
    }

    void queryParameters_data()
    {
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QString>("udid");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("no auth, no udid") << false << "" << qint64(42) << "tk" << "";
        QTest::newRow("no auth, udid") << false << "U1" << qint64(42) << "tk" << "&udid=U1";
        QTest::newRow("auth, nothing known") << true << "" << qint64(0) << "" << "&udid=0&id=0&token=0";
        QTest::newRow("auth, signed in") << true << "U1" << qint64(42) << "tk" << "&udid=U1&id=42&token=tk";
        QTest::newRow("auth, signed out keeps no id") << true << "U1" << qint64(42) << "" << "&udid=U1&id=0&token=0";
        QTest::newRow("auth, token needing escapes") << true << "U1" << qint64(7) << "a+b&c=d/e"
                                                     << "&udid=U1&id=7&token=a%2Bb%26c%3Dd%2Fe";
    }

    void queryParameters()
    {
        QFETCH(bool, auth);
        QFETCH(QString, udid);
        QFETCH(QString, suffix);
        QFETCH(qint64, id);
        QFETCH(QString, token);
        if (!udid.isEmpty())
            m_appInfo->updateUdid(udid);
        m_id = id;
        m_token = token;
        const KivoModule module(context(), QStringLiteral("users"));
        QCOMPARE(module.queryParams(auth).toString(QUrl::FullyEncoded), identityPrefix() + suffix);

        // The server reads back exactly the token the session holds.
        m_server->setReply("/api/v1/users/x", {.body = R"({"result":1})"});
        awaitTask(module.call(QStringLiteral("x"), {.auth = auth}));
        const QUrlQuery received(QUrl(QString::fromLatin1(m_server->requests().last().target)));
        QCOMPARE(received.hasQueryItem(QStringLiteral("token")), auth);
        if (auth && !token.isEmpty())
            QCOMPARE(received.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), token);
    }

    void requestOnTheWire_data()
    {
        QTest::addColumn<QString>("moduleVersion");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<std::optional<JrpcParams>>("params");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        const QByteArray form = "application/x-www-form-urlencoded";
        const std::optional<JrpcParams> none;
        QTest::newRow("default version") << "" << "" << none << QByteArray("/api/v1/m/x") << QByteArray() << QByteArray();
        QTest::newRow("module v2") << "v2" << "" << none << QByteArray("/api/v2/m/x") << QByteArray() << QByteArray();
        QTest::newRow("module v2, call v1") << "v2" << "v1" << none << QByteArray("/api/v1/m/x") << QByteArray() << QByteArray();
        QTest::newRow("call v2") << "" << "v2" << none << QByteArray("/api/v2/m/x") << QByteArray() << QByteArray();
        QTest::newRow("empty map") << "" << "" << std::optional(JrpcParams{}) << QByteArray("/api/v1/m/x") << QByteArray() << form;
        QTest::newRow("fields") << "" << ""
                                << std::optional(JrpcParams{{"n", qint64(12)}, {"s", "a+b&c=d 中"}, {"f", true}})
                                << QByteArray("/api/v1/m/x") << QByteArray("n=12&s=a%2Bb%26c%3Dd%20%E4%B8%AD&f=true") << form;
    }

    void requestOnTheWire()
    {
        QFETCH(QString, moduleVersion);
        QFETCH(QString, ver);
        QFETCH(std::optional<JrpcParams>, params);
        QFETCH(QByteArray, path);
        m_server->setReply(path, {.body = R"({"result":"ok"})"});
        const KivoModule module(context(), QStringLiteral("m"),
                                moduleVersion.isEmpty() ? std::nullopt : std::optional(moduleVersion));
        const QJsonValue result = awaitTask(module.call(
            QStringLiteral("x"), {.params = params, .ver = ver.isEmpty() ? std::nullopt : std::optional(ver)}));
        QCOMPARE(result.toString(), QStringLiteral("ok"));
        QCOMPARE(m_server->requestCount(path), 1);
        const HttpTestServer::Request &sent = m_server->requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QTEST(sent.body, "body");
        QTEST(sent.header("Content-Type"), "contentType");
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QVariant>("message"); // invalid: none
        QTest::addColumn<QByteArray>("result"); // "undefined": no result member
        const QVariant none;
        QTest::newRow("result") << 200 << QByteArray(R"({"result":{"a":1}})") << false << qint64(0) << none << QByteArray(R"({"a":1})");
        QTest::newRow("null result") << 200 << QByteArray(R"({"result":null})") << false << qint64(0) << none << QByteArray("null");
        QTest::newRow("no result") << 200 << QByteArray("{}") << false << qint64(0) << none << QByteArray("undefined");
        QTest::newRow("204 json") << 204 << QByteArray(R"({"result":3})") << false << qint64(0) << none << QByteArray("3");
        QTest::newRow("200 html") << 200 << QByteArray("<html>portal</html>") << true << qint64(-200) << none << QByteArray();
        QTest::newRow("200 list") << 200 << QByteArray("[1]") << true << qint64(-200) << none << QByteArray();
        QTest::newRow("500 json error") << 500 << QByteArray(R"({"error":{"code":1001,"message":"x"}})") << true << qint64(1001)
                                        << QVariant("x") << QByteArray();
        QTest::newRow("empty message") << 400 << QByteArray(R"({"error":{"code":5,"message":""}})") << true << qint64(5)
                                       << QVariant(QString("")) << QByteArray();
        QTest::newRow("400 null message") << 400 << QByteArray(R"({"error":{"code":-403,"message":null}})") << true
                                          << qint64(-403) << none << QByteArray();
        QTest::newRow("big code") << 400 << QByteArray(R"({"error":{"code":4294967296,"message":"m"}})") << true
                                  << qint64(4294967296LL) << QVariant("m") << QByteArray();
        QTest::newRow("502 html") << 502 << QByteArray("<html>bad gateway</html>") << true << qint64(-502) << none << QByteArray();
        QTest::newRow("401 empty") << 401 << QByteArray() << true << qint64(-401) << none << QByteArray();
        QTest::newRow("no status") << 0 << QByteArray() << true << qint64(-500) << none << QByteArray();
        QTest::newRow("null error") << 404 << QByteArray(R"({"error":null})") << true << qint64(-404) << none << QByteArray();
        QTest::newRow("text code") << 500 << QByteArray(R"({"error":{"code":"1001","message":"x"}})") << true << qint64(-500)
                                   << none << QByteArray();
        QTest::newRow("fractional code") << 500 << QByteArray(R"({"error":{"code":1.5}})") << true << qint64(-500) << none << QByteArray();
        QTest::newRow("huge code") << 500 << QByteArray(R"({"error":{"code":1e300}})") << true << qint64(-500) << none << QByteArray();
        QTest::newRow("number message") << 500 << QByteArray(R"({"error":{"code":7,"message":5}})") << true << qint64(-500) << none
                                        << QByteArray();
        QTest::newRow("text error") << 500 << QByteArray(R"({"error":"boom"})") << true << qint64(-500) << none << QByteArray();
        QTest::newRow("bad utf-8") << 500 << QByteArray("{\"error\":{\"code\":1,\"message\":\"\xff\xfe\"}}") << true
                                   << qint64(-500) << none << QByteArray();
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, fails);
        QFETCH(qint64, code);
        QFETCH(QVariant, message);
        QFETCH(QByteArray, result);
        if (!fails) {
            const QJsonValue value = Jrpc::decodeAnswer(status, body);
            if (result == "undefined")
                QVERIFY(value.isUndefined());
            else
                QCOMPARE(value, QJsonDocument::fromJson("[" + result + "]").array().at(0));
            return;
        }
        // A code of the server's own (not the negated status) is logged with its message.
        if (code != -(status == 0 ? 500 : status)) {
            const QString reason = message.isValid() ? message.toString() : QStringLiteral("null");
            QTest::ignoreMessage(QtCriticalMsg, qPrintable(QStringLiteral("[JRPC] call error. reason=") + reason));
        }
        try {
            Jrpc::decodeAnswer(status, body);
            QFAIL("no error");
        } catch (const JrpcError &e) {
            QCOMPARE(e.code(), code);
            QCOMPARE(e.message().has_value(), message.isValid());
            if (message.isValid())
                QCOMPARE(*e.message(), message.toString());
            const QString text = QStringLiteral("JrpcError [%1]").arg(code)
                                 + (message.isValid() ? QStringLiteral(": ") + message.toString() : QString());
            QCOMPARE(QString::fromUtf8(e.what()), text);
        }
    }

    void failuresOverHttp()
    {
        m_server->setReply("/api/v1/m/x", {.status = 500, .body = R"({"error":{"code":1001,"message":"x"}})"});
        const KivoModule module(context(), QStringLiteral("m"));
        QTest::ignoreMessage(QtCriticalMsg, "[JRPC] call error. reason=x");
        QVERIFY_THROWS_EXCEPTION(JrpcError, awaitTask(module.call(QStringLiteral("x"))));

        m_client = HttpClient::create({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(HttpTestServer::closedPort())});
        QVERIFY_THROWS_EXCEPTION(NetworkError, awaitTask(module.call(QStringLiteral("x"))));
    }

    void cacheOptionsBecomeExtras_data()
    {
        QTest::addColumn<std::optional<bool>>("noCache");
        QTest::addColumn<std::optional<int>>("maxAgeMs");
        QTest::addColumn<std::optional<bool>>("forceRefresh");
        QTest::addColumn<QVariantMap>("extra");
        QTest::newRow("none") << std::optional<bool>() << std::optional<int>() << std::optional<bool>() << QVariantMap();
        QTest::newRow("noCache") << std::optional(true) << std::optional<int>() << std::optional<bool>()
                                 << QVariantMap{{"noCache", true}};
        QTest::newRow("maxAge") << std::optional<bool>() << std::optional(60000) << std::optional<bool>()
                                << QVariantMap{{"maxAge", qint64(60000)}};
        QTest::newRow("forceRefresh false") << std::optional<bool>() << std::optional<int>() << std::optional(false)
                                            << QVariantMap{{"forceRefresh", false}};
        QTest::newRow("all") << std::optional(false) << std::optional(1) << std::optional(true)
                             << QVariantMap{{"noCache", false}, {"maxAge", qint64(1)}, {"forceRefresh", true}};
    }

    void cacheOptionsBecomeExtras()
    {
        QFETCH(std::optional<bool>, noCache);
        QFETCH(std::optional<int>, maxAgeMs);
        QFETCH(std::optional<bool>, forceRefresh);
        m_server->setReply("/api/v1/m/x", {.body = R"({"result":1})"});
        const KivoModule module(context(), QStringLiteral("m"));
        const std::optional<std::chrono::milliseconds> maxAge =
            maxAgeMs ? std::optional(std::chrono::milliseconds(*maxAgeMs)) : std::nullopt;
        awaitTask(module.call(QStringLiteral("x"), {.noCache = noCache, .maxAge = maxAge, .forceRefresh = forceRefresh}));
        QCOMPARE(m_recorder->requests.size(), 1);
        QTEST(m_recorder->requests.last().extra, "extra");
    }

    void timeoutsAndCancelReachTheRequest()
    {
        m_server->setReply("/api/v1/m/x", {.body = R"({"result":1})"});
        const KivoModule module(context(), QStringLiteral("m"));
        const auto token = HttpCancelToken::create();
        awaitTask(module.call(QStringLiteral("x"), {.cancelToken = token, .sendTimeout = 8s, .recvTimeout = 9s}));
        const HttpRequest &sent = m_recorder->requests.last();
        QCOMPARE(sent.sendTimeout, HttpTimeout(8s));
        QCOMPARE(sent.receiveTimeout, HttpTimeout(9s));
        QCOMPARE(sent.cancelToken, token);
    }

    void logLine_data()
    {
        QTest::addColumn<std::optional<JrpcParams>>("params");
        QTest::addColumn<std::optional<QVariantMap>>("extra");
        QTest::addColumn<QString>("line");
        QTest::newRow("nothing") << std::optional<JrpcParams>() << std::optional<QVariantMap>()
                                 << "[JRPC] call /api/v1/users/info. params=null extra=null";
        QTest::newRow("secrets masked")
            << std::optional(JrpcParams{{"username", "10001"}, {"password", "kivo1234"}, {"new_password", "n3w"},
                                        {"trade_no", "KV1"}, {"code", "123456"}, {"redeem_code", "KIVO2024"}, {"type", 1}})
            << std::optional(QVariantMap{{"noCache", true}})
            << "[JRPC] call /api/v1/users/info. params={username: 10001, password: ******, new_password: ******, "
               "trade_no: ******, code: ******, redeem_code: ******, type: 1} extra={noCache: true}";
        QTest::newRow("empty map, cache options") << std::optional(JrpcParams{})
                                                  << std::optional(QVariantMap{{"maxAge", 60000}, {"forceRefresh", false}})
                                                  << "[JRPC] call /api/v1/users/info. params={} extra={forceRefresh: false, maxAge: 60000}";
    }

    void logLine()
    {
        QFETCH(std::optional<JrpcParams>, params);
        QFETCH(std::optional<QVariantMap>, extra);
        QTEST(Jrpc::logLine(QStringLiteral("/api/v1/users/info"), params, extra), "line");
    }
};


QTEST_GUILESS_MAIN(TestJrpc)
#include "tst_jrpc.moc"
