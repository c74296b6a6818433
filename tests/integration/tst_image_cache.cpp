#include "app/image_cache.h"
#include "await_task.h"
#include "dududur/http.h"
#include "http_test_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Remote images as the views load them: through the local relay (whose addresses carry a key of
// the run) and the QML network access of the image cache. The origin counts what reaches it.
class TestImageCache : public QObject
{
    Q_OBJECT
private:
    // One run of the client: its relay and the network access the image views get.
    struct Run
    {
        explicit Run(const QString &cacheDirectory) : factory(cacheDirectory), network(factory.create(nullptr))
        {
            relay.setPort(0);
        }
        ~Run() { awaitTask(relay.stop()); }
        HTTP relay;
        ImageCacheFactory factory;
        std::unique_ptr<QNetworkAccessManager> network;
    };

    struct Answer
    {
        int status = 0;
        QByteArray body;
    };

    static Answer fetch(Run &run, const QString &url)
    {
        const QString local = awaitTask(run.relay.wrap(url)).value_or(url);
        QNetworkReply *reply = run.network->get(QNetworkRequest(QUrl(local)));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

private slots:
    void secondLoadComesFromTheCache_data()
    {
        QTest::addColumn<QByteArray>("secondPath");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<bool>("restart");    // the second load in a new run (new relay key and port)
        QTest::addColumn<bool>("originDown"); // the origin stops before the second load
        QTest::addColumn<int>("originRequests");

        QTest::newRow("same url twice") << QByteArray("/banner_1.png") << 200 << false << false << 1;
        QTest::newRow("after a restart") << QByteArray("/banner_1.png") << 200 << true << false << 1;
        QTest::newRow("origin down") << QByteArray("/banner_1.png") << 200 << false << true << 1;
        QTest::newRow("origin down after a restart") << QByteArray("/banner_1.png") << 200 << true << true << 1;
        QTest::newRow("changed url") << QByteArray("/banner_2.png") << 200 << false << false << 2;
        QTest::newRow("error answer not kept") << QByteArray("/banner_1.png") << 500 << false << false << 2;
    }

    void secondLoadComesFromTheCache()
    {
        QFETCH(QByteArray, secondPath);
        QFETCH(int, firstStatus);
        QFETCH(bool, restart);
        QFETCH(bool, originDown);
        QFETCH(int, originRequests);

        HttpTestServer origin;
        QVERIFY(origin.listen());
        int served = 0;
        for (const QByteArray &path : {QByteArray("/banner_1.png"), QByteArray("/banner_2.png")}) {
            origin.setHandler(path, [&served, firstStatus, path](const HttpTestServer::Request &) {
                const int status = served++ == 0 ? firstStatus : 200;
                return HttpTestServer::Reply{.status = status,
                                             .headers = {{"Content-Type", "image/png"}},
                                             .body = status == 200 ? "png:" + path : QByteArray("failed")};
            });
        }
        const QString base = origin.baseUrl();
        QTemporaryDir cacheDirectory;
        auto run = std::make_unique<Run>(cacheDirectory.path());

        const Answer first = fetch(*run, base + QStringLiteral("/banner_1.png"));
        QCOMPARE(first.status, firstStatus);

        if (restart) {
            run.reset();
            run = std::make_unique<Run>(cacheDirectory.path());
        }
        const int before = origin.requestCount();
        if (originDown)
            origin.close();
        const Answer second = fetch(*run, base + QString::fromLatin1(secondPath));
        QCOMPARE(second.status, 200);
        QCOMPARE(second.body, "png:" + secondPath);
        QCOMPARE(originDown ? before : origin.requestCount(), originRequests);
    }
};

QTEST_GUILESS_MAIN(TestImageCache)
#include "tst_image_cache.moc"
