#include "await_task.h"
#include "backend_process.h"
#include "dududur/http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QEventLoop>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

// The local relay in front of the back end's TLS port (pinned certificate).
class TestLocalRelay : public QObject
{
    Q_OBJECT
private:
    struct Answer
    {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };

    std::unique_ptr<BackendProcess> backend;
    std::unique_ptr<HTTP> relay;
    QNetworkAccessManager network;

    Answer fetch(const QString &url, const QByteArray &method = "GET")
    {
        QNetworkRequest request{QUrl(url)};
        QNetworkReply *reply = network.sendCustomRequest(request, method, method == "POST" ? QByteArray("x") : QByteArray());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->rawHeader("Content-Type"),
                      reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    QString upstream(const QString &path) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(backend->tlsPort()).arg(path);
    }

    QString wrap(const QString &url) { return awaitTask(relay->wrap(url)).value_or(QString()); }

private slots:
    void initTestCase()
    {
        backend = std::make_unique<BackendProcess>();
        QVERIFY(backend->start());
        relay = std::make_unique<HTTP>();
        relay->setSecureUriSource([] { return QUrl(QStringLiteral("http://secure.kivo.test/") + BackendProcess::pinnedFingerprint()); });
    }

    void refusesWhatItDoesNotServe_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target"); // {key} stands for the run's key
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("other path") << QByteArray("GET") << "/" << 404 << QByteArray("Not Found");
        QTest::newRow("POST") << QByteArray("POST") << "/proxy?uri=x&key={key}" << 405 << QByteArray("Method Not Allowed");
        QTest::newRow("no uri") << QByteArray("GET") << "/proxy?key={key}" << 400 << QByteArray("Bad Request");
        QTest::newRow("no key") << QByteArray("GET") << "/proxy?uri=x" << 403 << QByteArray("Forbidden");
        QTest::newRow("wrong key") << QByteArray("GET") << "/proxy?uri=x&key=00" << 403 << QByteArray("Forbidden");
    }

    void refusesWhatItDoesNotServe()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        const QUrl wrapped(wrap(upstream(QStringLiteral("/hello"))));
        const QString key = QUrlQuery(wrapped).queryItemValue(QStringLiteral("key"));
        QCOMPARE(key.size(), 32); // 128 random bits
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(wrapped.port());
        const Answer answer = fetch(base + QString(target).replace(QStringLiteral("{key}"), key), method);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body, body);
    }

    void relaysTheUpstreamAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("size");
        QTest::newRow("image") << "/images/node_1.png" << 200 << QByteArray("image/png") << -1;
        QTest::newRow("upstream 404") << "/images/node_999.png" << 404 << QByteArray("application/json; charset=utf-8") << -1;
        QTest::newRow("large body") << "/__down?bytes=4000000" << 200 << QByteArray("application/octet-stream") << 4000000;
    }

    void relaysTheUpstreamAnswer()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(int, size);
        const Answer answer = fetch(wrap(upstream(path)));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.contentType, contentType);
        if (status == 200 && size < 0)
            QVERIFY(answer.body.startsWith("\x89PNG"));
        if (size >= 0)
            QCOMPARE(answer.body.size(), size);
    }

    void failedUpstreamIsAServerError()
    {
        const Answer answer = fetch(wrap(QStringLiteral("https://127.0.0.1:1/nothing-listens")));
        QCOMPARE(answer.status, 500);
        QCOMPARE(answer.body, QByteArray("Internal Server Error"));
    }

    void wrappedUrlDecodesToTheOriginal()
    {
        const QString original = upstream(QStringLiteral("/a b?x=1&y=2?z=%41#frag"));
        const QUrl wrapped(wrap(original));
        QCOMPARE(wrapped.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(wrapped.path(), QStringLiteral("/proxy"));
        QCOMPARE(QUrlQuery(wrapped).queryItemValue(QStringLiteral("uri"), QUrl::FullyDecoded), original);
    }

    void takenPortMovesToAFreeOne()
    {
        QTcpServer squatter;
        squatter.listen(QHostAddress::LocalHost, HTTP::kDefaultPort); // may already be taken by another program
        relay->setPort(HTTP::kDefaultPort);
        const QUrl wrapped(wrap(upstream(QStringLiteral("/hello"))));
        QVERIFY(wrapped.port() > 0);
        QVERIFY(wrapped.port() != HTTP::kDefaultPort);
        QCOMPARE(relay->serverPort(), wrapped.port());
        QCOMPARE(fetch(wrapped.toString()).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestLocalRelay)
#include "tst_local_relay.moc"
