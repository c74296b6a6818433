// 1000 small API calls over one HTTP/2 connection through the secure transport, against the
// same calls made by `curl --http2` to the same server in the same run.
#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/http_client.h"
#include "dududur/secure_dio.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace std::chrono_literals;

namespace {
constexpr int kCalls = 1000;

QString source(const QString &relative)
{
    return QStringLiteral(KIVO_SOURCE_DIR "/") + relative;
}

// Server-side sockets of established connections on port (from /proc/net/tcp).
int establishedOn(int port)
{
    QFile file(QStringLiteral("/proc/net/tcp"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString local = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1].endsWith(local.toLatin1()) && fields[3] == "01")
            ++count;
    }
    return count;
}

QCoro::Task<double> ourCalls(int port, int *connections)
{
    QFile pin(source(QStringLiteral("testing/certs/secure_fingerprint.txt")));
    pin.open(QIODevice::ReadOnly);
    Cache cache(BuildConfig::cacheAesKey);
    DNS dns(cache);
    auto client = HttpClient::create({.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(port), .connectTimeout = 5s,
                                      .receiveTimeout = 10s});
    secureDio(*client, QUrl(QStringLiteral("http://secure.kivo.test/") + QString::fromLatin1(pin.readAll().trimmed())), dns);
    // Each call is made before it is awaited: with g++ 12, a request temporary inside the
    // awaiting expression was destroyed twice (seen under valgrind).
    const QString path = QStringLiteral("/api/status");
    auto handshake = client->get(path);
    co_await handshake; // the handshake is not part of the figure
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCalls; ++i) {
        auto call = client->get(path);
        const HttpResponse response = co_await call;
        if (response.statusCode != 200)
            std::fprintf(stderr, "call %d answered %d\n", i, response.statusCode);
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    *connections = establishedOn(port);
    co_return elapsed;
}

QCoro::Task<void> measureOurs(int port, int *connections, double *ours)
{
    *ours = co_await ourCalls(port, connections);
    QCoreApplication::quit();
}

double curlCalls(int port, const QString &dir)
{
    QFile config(dir + QStringLiteral("/curl.conf"));
    config.open(QIODevice::WriteOnly);
    for (int i = 0; i < kCalls + 1; ++i)
        config.write(QStringLiteral("url = \"https://127.0.0.1:%1/api/status\"\noutput = \"/dev/null\"\n").arg(port).toUtf8());
    config.close();
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("--http2"), QStringLiteral("-k"), QStringLiteral("-s"), QStringLiteral("--config"),
                                        config.fileName()});
    curl.waitForFinished(120000);
    return double(timer.nsecsElapsed()) / 1e6 * kCalls / (kCalls + 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString ready = dir.filePath(QStringLiteral("ready.json"));
    QProcess backend;
    backend.setStandardOutputFile(QProcess::nullDevice());
    backend.setStandardErrorFile(QProcess::nullDevice());
    backend.start(QStringLiteral("/usr/bin/python3"), {source(QStringLiteral("testing/backend/server.py")), QStringLiteral("--tls-port"),
                                                       QStringLiteral("0"), QStringLiteral("--ready-file"), ready});
    QDeadlineTimer deadline(20000);
    while (!QFile::exists(ready) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile info(ready);
    if (!info.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the back end did not start\n");
        return 1;
    }
    const int port = QJsonDocument::fromJson(info.readAll()).object().value(QLatin1String("tls")).toInt();

    int connections = -1;
    double ours = 0;
    QTimer::singleShot(0, [&] { measureOurs(port, &connections, &ours); });
    app.exec();
    const double reference = curlCalls(port, dir.path());

    std::printf("secure transport: %d calls in %.1f ms (%.1f us/call), TCP connections %d\n", kCalls, ours,
                ours * 1000 / kCalls, connections);
    std::printf("curl --http2:     %d calls in %.1f ms (%.1f us/call)\n", kCalls, reference, reference * 1000 / kCalls);
    std::printf("ratio ours/curl: %.2f (target <= 1.5)\n", ours / reference);
    backend.terminate();
    backend.waitForFinished(3000);
    return 0;
}
