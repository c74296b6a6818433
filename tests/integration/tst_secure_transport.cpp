#include "await_task.h"
#include "backend_process.h"
#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/http_client.h"
#include "dududur/secure_dio.h"
#include "doh/doh.h"
#include "tcp_counting_relay.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

// The secure HTTP/2 transport against the stand-in back end's TLS port, with a counting relay
// in front of it to see every TCP connection and the server name it asked for.
class TestSecureTransport : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<BackendProcess> pinned; // self-signed certificate, the pinned one
    std::unique_ptr<BackendProcess> signedByCa;
    std::unique_ptr<Cache> cache;
    std::unique_ptr<DNS> dns;

    QUrl secureUri(const QString &fingerprint = BackendProcess::pinnedFingerprint()) const
    {
        return QUrl(QStringLiteral("http://secure.kivo.test/") + fingerprint);
    }

    std::shared_ptr<HttpClient> client(const QString &host, quint16 port, const QUrl &secure)
    {
        auto client = HttpClient::create({.baseUrl = QStringLiteral("https://%1:%2").arg(host).arg(port),
                                          .connectTimeout = 3s, .receiveTimeout = 5s});
        secureDio(*client, secure, *dns);
        return client;
    }

    static HttpResponse get(const std::shared_ptr<HttpClient> &client, const QString &path)
    {
        return awaitTask(client->get(path));
    }

private slots:
    void initTestCase()
    {
        BackendProcess::trustTestCa();
        pinned = std::make_unique<BackendProcess>(QStringLiteral("self"));
        signedByCa = std::make_unique<BackendProcess>(QStringLiteral("ca"));
        QVERIFY(pinned->start());
        QVERIFY(signedByCa->start());
        cache = std::make_unique<Cache>(BuildConfig::cacheAesKey);
        // Host names resolve through the CA back end's DNS-over-HTTPS endpoint.
        dns = std::make_unique<DNS>(*cache, std::make_shared<DoH>(QList<QUrl>{
            QUrl(QStringLiteral("https://127.0.0.1:%1/dns-query").arg(signedByCa->tlsPort()))}));
    }

    void pinnedCertificate_data()
    {
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("matching pin") << BackendProcess::pinnedFingerprint() << true;
        QTest::newRow("other pin") << QStringLiteral("0123456789abcdef0123456789abcdef01234567") << false;
        QTest::newRow("no secure endpoint") << QString() << false;
    }

    void pinnedCertificate()
    {
        QFETCH(QString, fingerprint);
        QFETCH(bool, accepted);
        TcpCountingRelay relay(quint16(pinned->tlsPort()));
        auto c = client(QStringLiteral("127.0.0.1"), relay.port(), fingerprint.isEmpty() ? QUrl() : secureUri(fingerprint));
        try {
            const HttpResponse response = get(c, QStringLiteral("/api/status"));
            QVERIFY(accepted);
            QCOMPARE(response.statusCode, 200);
            QCOMPARE(response.body, QByteArray(R"({"result": "ok"})"));
        } catch (const NetworkError &error) {
            QVERIFY2(!accepted, qPrintable(error.message()));
            QCOMPARE(error.kind(), NetworkError::Kind::Tls);
        }
        // The handshake presents the secure server name, not the address connected to.
        QCOMPARE(relay.serverNames().value(0), fingerprint.isEmpty() ? QString() : QStringLiteral("secure.kivo.test"));
        QCOMPARE(relay.accepted(), 1);
    }

    void validCertificateConnectsAgainWithTheRequestHost()
    {
        TcpCountingRelay relay(quint16(signedByCa->tlsPort()));
        auto c = client(QStringLiteral("api.kivo.test"), relay.port(), secureUri());
        QCOMPARE(get(c, QStringLiteral("/api/status")).statusCode, 200);
        QCOMPARE(relay.serverNames(), (QStringList{"secure.kivo.test", "api.kivo.test"}));
        QCOMPARE(relay.accepted(), 2);
    }

    void parallelRequestsShareOneConnection()
    {
        TcpCountingRelay relay(quint16(pinned->tlsPort()));
        pinned->control(QStringLiteral("requests"), {}, "DELETE");
        auto c = client(QStringLiteral("127.0.0.1"), relay.port(), secureUri());
        auto all = [](std::shared_ptr<HttpClient> c) -> QCoro::Task<QList<int>> {
            std::vector<QCoro::Task<HttpResponse>> calls;
            for (int i = 0; i < 10; ++i)
                calls.push_back(c->get(QStringLiteral("/api/status")));
            QList<int> statuses;
            for (auto &call : calls)
                statuses << (co_await call).statusCode;
            co_return statuses;
        };
        QCOMPARE(awaitTask(all(c)), QList<int>(10, 200));
        QCOMPARE(relay.accepted(), 1);
        const QJsonArray seen = pinned->control(QStringLiteral("requests?path=/api/status"), {}, "GET").toArray();
        QCOMPARE(seen.size(), 10);
        for (const QJsonValue &entry : seen)
            QCOMPARE(entry[QLatin1String("http_version")].toString(), QStringLiteral("2"));
    }

    void idleConnectionClosesAfterOneSecond()
    {
        TcpCountingRelay relay(quint16(pinned->tlsPort()));
        auto c = client(QStringLiteral("127.0.0.1"), relay.port(), secureUri());
        QCOMPARE(get(c, QStringLiteral("/api/status")).statusCode, 200);
        QTest::qWait(500);
        QCOMPARE(get(c, QStringLiteral("/api/status")).statusCode, 200);
        QCOMPARE(relay.accepted(), 1); // reused half a second after the last answer

        QElapsedTimer idle;
        idle.start();
        QTRY_COMPARE_WITH_TIMEOUT(relay.open(), 0, 3000);
        QVERIFY2(idle.elapsed() >= 800, qPrintable(QString::number(idle.elapsed())));
        QCOMPARE(get(c, QStringLiteral("/api/status")).statusCode, 200);
        QCOMPARE(relay.accepted(), 2);
    }

    void bodiesTravelBothWays()
    {
        auto c = client(QStringLiteral("127.0.0.1"), quint16(pinned->tlsPort()), secureUri());
        // Larger than the flow-control windows: the reader has to open them as it goes.
        HttpRequest streamed;
        streamed.streamBody = true;
        HttpResponse download = awaitTask(c->get(QStringLiteral("/__down?bytes=3000000"), streamed));
        QCOMPARE(download.statusCode, 200);
        QCOMPARE(download.stream->expectedLength(), 3000000);
        qint64 received = 0;
        while (auto piece = awaitTask(download.stream->read()))
            received += piece->size();
        QCOMPARE(received, 3000000);

        HttpRequest form;
        form.setHeader("Content-Type", "application/x-www-form-urlencoded");
        const HttpResponse posted = awaitTask(c->post(QStringLiteral("/api/v1/users/login"), "account=nobody&password=x", form));
        QVERIFY(posted.body.contains("\"error\""));
        const QJsonArray seen = pinned->control(QStringLiteral("requests?path=/api/v1/users/login"), {}, "GET").toArray();
        QCOMPARE(seen.last()[QLatin1String("form")][QLatin1String("account")].toString(), QStringLiteral("nobody"));
    }

    void closedManagerOpensNoConnection()
    {
        TcpCountingRelay relay(quint16(pinned->tlsPort()));
        auto c = client(QStringLiteral("127.0.0.1"), relay.port(), secureUri());
        c->close();
        try {
            get(c, QStringLiteral("/api/status"));
            QFAIL("a request after close went through");
        } catch (const NetworkError &error) {
            QCOMPARE(error.message(), QStringLiteral("Can't establish connection after [ConnectionManager] closed!"));
        }
        QCOMPARE(relay.accepted(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSecureTransport)
#include "tst_secure_transport.moc"
