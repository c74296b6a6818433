// Relay cost of the local proxy, measured against the same node in one run:
//   (a) curl -x http://ProxyServer → ss-local → ss-server → origin
//   (b) curl --socks5-hostname ss-local → ss-server → origin      (the limit: one hop less)
//   (c) curl -x http://privoxy (forward-socks5t to ss-local) → …   (a common local relay)
// Prints throughput of a large download and the median time of small requests, as ratios,
// and this process's resident memory around the large transfers (the relay must not buffer).
// Usage: bench_proxy_relay [megabytes=100] [small-requests=200]
#include "proxy/server/proxy_server.h"
#include "loopback_ports.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
const QString kPassword = QStringLiteral("kivo-bench-password");
const QString kMethod = QStringLiteral("chacha20-ietf-poly1305");


bool waitUntilListening(quint16 port)
{
    for (int i = 0; i < 100; ++i) {
        if (listening(port, 100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

long residentKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// curl's own -w figures, while this process's event loop keeps relaying.
QList<double> curlFigures(const QStringList &via, const QString &url, const QString &format)
{
    QProcess curl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"})
        environment.remove(QLatin1String(name));
    curl.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    curl.start(QStringLiteral("curl"), QStringList {"-sS", "--fail", "-o", "/dev/null", "-w", format} + via + QStringList {url});
    loop.exec();
    QList<double> figures;
    for (const QByteArray &value : curl.readAllStandardOutput().split(' '))
        figures.append(value.toDouble());
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    return figures;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

struct Route
{
    const char *name;
    QStringList via;
    double throughput = 0; // MB/s, median of runs
    double latency = 0;    // ms, median
};
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const int smallRequests = argc > 2 ? QByteArray(argv[2]).toInt() : 200;

    QTemporaryDir dir;
    {
        QFile big(dir.filePath(QStringLiteral("big.bin")));
        big.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 i = 0; i < megabytes; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            big.write(block);
        }
        QFile small(dir.filePath(QStringLiteral("small.txt")));
        small.open(QIODevice::WriteOnly);
        small.write(QByteArray(512, 'k'));
    }

    const quint16 originPort = freePort(), nodePort = freePort(), socksPort = freePort(), privoxyPort = freePort();
    QFile privoxyConfig(dir.filePath(QStringLiteral("privoxy.conf")));
    privoxyConfig.open(QIODevice::WriteOnly);
    privoxyConfig.write(QStringLiteral("listen-address 127.0.0.1:%1\nforward-socks5t / 127.0.0.1:%2 .\n"
                                       "keep-alive-timeout 5\nsocket-timeout 30\n")
                            .arg(privoxyPort).arg(socksPort).toUtf8());
    privoxyConfig.close();

    std::vector<std::unique_ptr<QProcess>> processes;
    const auto launch = [&](const QString &program, const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        process->setWorkingDirectory(dir.path());
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        if (!process->waitForStarted())
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        processes.push_back(std::move(process));
    };
    launch(QStringLiteral("python3"), {"-m", "http.server", QString::number(originPort), "--bind", "127.0.0.1"});
    launch(QStringLiteral("ss-server"), {"-s", "127.0.0.1", "-p", QString::number(nodePort), "-k", kPassword, "-m", kMethod});
    launch(QStringLiteral("ss-local"), {"-s", "127.0.0.1", "-p", QString::number(nodePort), "-b", "127.0.0.1", "-l",
                                        QString::number(socksPort), "-k", kPassword, "-m", kMethod});
    launch(QStringLiteral("privoxy"), {"--no-daemon", privoxyConfig.fileName()});
    int status = 0;
    for (quint16 port : {originPort, nodePort, socksPort, privoxyPort}) {
        if (!waitUntilListening(port)) {
            std::fprintf(stderr, "port %u never opened\n", port);
            status = 1;
        }
    }

    ProxyServer proxy(0, QHostAddress(QHostAddress::LocalHost), socksPort);
    if (status == 0)
        proxy.start();
    Route routes[] = {
        {"(a) ProxyServer", {"-x", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port())}},
        {"(b) ss-local direct", {"--socks5-hostname", QStringLiteral("127.0.0.1:%1").arg(socksPort)}},
        {"(c) privoxy", {"-x", QStringLiteral("http://127.0.0.1:%1").arg(privoxyPort)}},
    };
    const QString origin = QStringLiteral("http://127.0.0.1:%1/").arg(originPort);

    const long rssBefore = residentKiB("VmRSS:");
    constexpr int kRuns = 5;
    for (int run = 0; status == 0 && run < kRuns; ++run) {
        for (Route &route : routes) {
            const QList<double> figures = curlFigures(route.via, origin + QStringLiteral("big.bin"), "%{speed_download}");
            route.throughput += figures.value(0) / 1e6 / kRuns; // mean of runs, interleaved
        }
    }
    const long rssAfter = residentKiB("VmRSS:");
    const long rssPeak = residentKiB("VmHWM:");

    for (Route &route : routes) {
        QList<double> times;
        for (int i = 0; status == 0 && i < smallRequests; ++i)
            times.append(curlFigures(route.via, origin + QStringLiteral("small.txt"), "%{time_total}").value(0) * 1000);
        route.latency = median(times);
    }

    const Route &ours = routes[0], &limit = routes[1], &privoxy = routes[2];
    std::printf("large download: %lld MB x %d runs; small requests: %d x 512 B\n", megabytes, kRuns, smallRequests);
    for (const Route &route : routes)
        std::printf("  %-22s %8.1f MB/s   median %.3f ms\n", route.name, route.throughput, route.latency);
    std::printf("throughput (a)/(b) = %.3f   (target >= 0.9)\n", ours.throughput / limit.throughput);
    std::printf("throughput (a)/(c) = %.3f   (target > 1)\n", ours.throughput / privoxy.throughput);
    std::printf("added latency (a)-(b) = %.3f ms median   (target < 1 ms); (c)-(b) = %.3f ms\n",
                ours.latency - limit.latency, privoxy.latency - limit.latency);
    std::printf("memory: RSS before %ld KiB, after %ld KiB, peak %ld KiB over %lld MB relayed\n", rssBefore, rssAfter,
                rssPeak, megabytes * kRuns);

    proxy.stop();
    for (auto &process : processes) {
        process->kill();
        process->waitForFinished(2000);
    }
    return status;
}
