// 1000 small API calls over one HTTP/2 connection through the secure transport, against the
// same calls made by `curl --http2` to the same server in the same run: wall time and client CPU
// per call, process start and handshake left out on both sides (curl's are measured with a
// single call and taken off). The Python server sets much of the wall time; the client CPU is
// the figure that tells the clients apart. Medians of rounds.
#include "bench_table.h"
#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/http_client.h"
#include "dududur/secure_dio.h"
#include "util/logger.h"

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
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace std::chrono_literals;

namespace {
constexpr int kCalls = 1000;
constexpr int kRounds = 3;

struct Cost
{
    double wallMs = 0;
    double cpuMs = 0;
};

double cpuMs(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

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

QCoro::Task<Cost> ourCalls(int port, int *connections)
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
    const double cpu = cpuMs(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCalls; ++i) {
        auto call = client->get(path);
        const HttpResponse response = co_await call;
        if (response.statusCode != 200)
            std::fprintf(stderr, "call %d answered %d\n", i, response.statusCode);
    }
    const Cost cost {double(timer.nsecsElapsed()) / 1e6, cpuMs(RUSAGE_SELF) - cpu};
    *connections = establishedOn(port);
    co_return cost;
}

// One curl process making `calls` calls over one connection: its whole wall time and CPU.
Cost curlRun(int port, const QString &dir, int calls)
{
    QFile config(dir + QStringLiteral("/curl.conf"));
    config.open(QIODevice::WriteOnly);
    for (int i = 0; i < calls; ++i)
        config.write(QStringLiteral("url = \"https://127.0.0.1:%1/api/status\"\noutput = \"/dev/null\"\n").arg(port).toUtf8());
    config.close();
    const double cpu = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("--http2"), QStringLiteral("-k"), QStringLiteral("-s"), QStringLiteral("--config"),
                                        config.fileName()});
    curl.waitForFinished(120000);
    return {double(timer.nsecsElapsed()) / 1e6, cpuMs(RUSAGE_CHILDREN) - cpu};
}

// kCalls calls by curl, without its start and handshake.
Cost curlCalls(int port, const QString &dir)
{
    const Cost once = curlRun(port, dir, 1);
    const Cost many = curlRun(port, dir, kCalls + 1);
    return {many.wallMs - once.wallMs, many.cpuMs - once.cpuMs};
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Logging::applyBuildFilter();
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
    std::vector<double> oursWall, oursCpu, curlWall, curlCpu;
    for (int round = 0; round < kRounds; ++round) {
        const Cost ours = QCoro::waitFor(ourCalls(port, &connections));
        const Cost curl = curlCalls(port, dir.path());
        oursWall.push_back(ours.wallMs * 1000 / kCalls);
        oursCpu.push_back(ours.cpuMs * 1000 / kCalls);
        curlWall.push_back(curl.wallMs * 1000 / kCalls);
        curlCpu.push_back(curl.cpuMs * 1000 / kCalls);
    }
    std::fprintf(stderr, "secure transport: %d calls x %d rounds, TCP connections %d\n", kCalls, kRounds, connections);
    benchRow("API call us wall (peer: curl --http2)", median(oursWall), median(curlWall), NAN, "ratio <= 1.5");
    benchRow("API call us client CPU (peer: curl --http2)", median(oursCpu), median(curlCpu), NAN, "ratio <= 1.5");
    backend.terminate();
    backend.waitForFinished(3000);
    return 0;
}
