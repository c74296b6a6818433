// Requests per second against a loopback server in another process: our HttpClient (default
// connection layer, no interceptors) against a bare QNetworkAccessManager loop, rounds
// interleaved, medians of rounds.
#include "bench_table.h"
#include "dududur/http_client.h"
#include "util/logger.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr int kRequests = 4000;
constexpr int kParallel = 6; // QNAM's connections per host
constexpr int kRounds = 5;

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
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The server side, run as a child process so that it does not share the clients' event loop.
int serve(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Logging::applyBuildFilter();
    QHttpServer server;
    server.route("/api/status", [] { return QByteArray("{\"status\":\"ok\"}"); });
    auto *tcp = new QTcpServer(&app);
    if (!tcp->listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    server.bind(tcp);
    std::printf("%u\n", tcp->serverPort());
    std::fflush(stdout);
    return app.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(argc, argv);
    QCoreApplication app(argc, argv);
    Logging::applyBuildFilter();
    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.readLine().trimmed().toUInt());

    runBare(QUrl(base + "/api/status")); // warm-up
    runOurs(base);
    std::vector<double> bare, ours;
    for (int round = 0; round < kRounds; ++round) {
        bare.push_back(runBare(QUrl(base + "/api/status")));
        ours.push_back(runOurs(base));
    }
    benchRow("HTTP client requests/s (peer: bare QNAM)", median(ours), median(bare), NAN, "ratio >= 0.90");
    server.kill();
    server.waitForFinished(2000);
    return 0;
}
