// Requests per second against a loopback server: our HttpClient (default connection layer, no
// interceptors) against a bare QNetworkAccessManager loop, measured in the same run.
#include "dududur/http_client.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>
#include <cstdio>

namespace {
constexpr int kRequests = 4000;
constexpr int kParallel = 6; // QNAM's connections per host
constexpr int kRounds = 3;

QCoro::Task<void> oursWorker(std::shared_ptr<HttpClient> client, int count)
{
    for (int i = 0; i < count; ++i) {
        const HttpResponse response = co_await client->get(QStringLiteral("/api/status"));
        if (response.statusCode != 200 || response.body.isEmpty())
            std::fprintf(stderr, "unexpected answer %d\n", response.statusCode);
    }
}

double runOurs(const QString &base)
{
    auto client = HttpClient::create({.baseUrl = base});
    QElapsedTimer timer;
    timer.start();
    std::vector<QCoro::Task<void>> workers;
    for (int w = 0; w < kParallel; ++w)
        workers.push_back(oursWorker(client, kRequests / kParallel));
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        for (auto &worker : workers)
            co_await worker;
    }());
    return (kRequests / kParallel) * kParallel * 1000.0 / double(timer.elapsed());
}

double runBare(const QUrl &url)
{
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QEventLoop loop;
    int remaining = (kRequests / kParallel) * kParallel;
    QElapsedTimer timer;
    timer.start();
    std::function<void(int)> next = [&](int left) {
        if (left == 0)
            return;
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        QNetworkReply *reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &manager, [&, reply, left] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200 || reply->readAll().isEmpty())
                std::fprintf(stderr, "unexpected bare answer\n");
            reply->deleteLater();
            if (--remaining == 0)
                loop.quit();
            next(left - 1);
        });
    };
    for (int w = 0; w < kParallel; ++w)
        next(kRequests / kParallel);
    loop.exec();
    return (kRequests / kParallel) * kParallel * 1000.0 / double(timer.elapsed());
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QHttpServer server;
    server.route("/api/status", [] { return QByteArray("{\"status\":\"ok\"}"); });
    auto *tcp = new QTcpServer(&app);
    if (!tcp->listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    server.bind(tcp);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(tcp->serverPort());

    runBare(QUrl(base + "/api/status")); // warm-up
    runOurs(base);
    double bestBare = 0, bestOurs = 0;
    for (int round = 0; round < kRounds; ++round) {
        bestBare = std::max(bestBare, runBare(QUrl(base + "/api/status")));
        bestOurs = std::max(bestOurs, runOurs(base));
    }
    std::printf("bare QNetworkAccessManager: %.0f requests/s\n", bestBare);
    std::printf("HttpClient:                 %.0f requests/s\n", bestOurs);
    std::printf("ratio (ours / bare):        %.2f (target >= 0.90)\n", bestOurs / bestBare);
    return 0;
}
