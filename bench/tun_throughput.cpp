// Cost of the transparent mode's tunnel against the system-proxy path, in the kivo-netns test
// bed (it runs itself there), with the same node across the veth and the cipher of proxy_relay:
//   (a) curl → kivotun → kv-tun2socks → kv-ss-local → node → origin
//   (b) curl -x http://ProxyServer → kv-ss-local → node → origin     (the system-proxy path)
//   (c) curl --socks5-hostname kv-ss-local → node → origin            (the limit)
// Prints throughput of interleaved large downloads and the median time of small requests,
// kv-tun2socks's CPU time per GB through it, and its peak memory with 50 flows at once.
// Usage: bench_tun_throughput [megabytes=200] [small-requests=200] [runs=5]
#include "proxy/server/proxy_server.h"
#include "loopback_ports.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
const QString kPassword = QStringLiteral("kivo-bench-password");
const QString kMethod = QStringLiteral("chacha20-ietf-poly1305");
const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kNode = QStringLiteral("198.18.0.10");
const QString kOrigin = QStringLiteral("http://198.18.0.80");
constexpr quint16 kNodePort = 8389;
constexpr quint16 kSocksPort = 1080;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool reachable(const QString &host, quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    return socket.waitForConnected(200);
}

bool waitFor(const std::function<bool()> &condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        QThread::msleep(25);
    }
    return false;
}

// Field of /proc/<pid>/status in KiB.
long statusKiB(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// User and system CPU seconds of a process.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    stat.open(QIODevice::ReadOnly);
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// curl's own -w figures, while this process's event loop keeps relaying (for (b)).
QList<double> curlFigures(const QStringList &via, const QString &url, const QString &format)
{
    QProcess curl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "ALL_PROXY"})
        environment.remove(QLatin1String(name));
    curl.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    curl.start(QStringLiteral("curl"), QStringList{"-sS", "--fail", "-o", "/dev/null", "-w", format} + via + QStringList{url});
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
    double throughput = 0; // MB/s, mean of the runs
    double latency = 0;    // ms, median
};

struct Helper
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    Helper(const QString &program, const QStringList &arguments)
    {
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        if (!process->waitForStarted())
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
    }
    ~Helper()
    {
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
};
}

int main(int argc, char *argv[])
{
    const QByteArray bed = qgetenv("KIVO_NETNS_DIR");
    if (bed.isEmpty()) { // into the test bed, and back with its status
        QByteArray self = QByteArray(argv[0]);
        std::vector<char *> arguments{const_cast<char *>(KIVO_SOURCE_DIR "/testing/netns/kivo-netns"),
                                      const_cast<char *>("--"), self.data()};
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        std::perror("kivo-netns");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200;
    const int smallRequests = argc > 2 ? QByteArray(argv[2]).toInt() : 200;
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 5;
    const QString world = QString::fromLocal8Bit(qgetenv("KIVO_NETNS_WORLD"));
    {
        QFile big(QString::fromLocal8Bit(bed) + QStringLiteral("/www/big.bin"));
        big.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 i = 0; i < megabytes; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            big.write(block);
        }
    }

    Helper node("nsenter", {"-t", world, "-n", "--", "ss-server", "-s", kNode, "-p", QString::number(kNodePort), "-k",
                            kPassword, "-m", kMethod, "-u", "-b", kNode});
    if (!waitFor([] { return reachable(kNode, kNodePort); })) {
        std::fprintf(stderr, "the node never listened\n");
        return 1;
    }
    Helper client(kProxyDir + "/kv-ss-local", {"-s", kNode, "-p", QString::number(kNodePort), "-k", kPassword, "-m",
                                               kMethod, "-O", "origin", "-G", "", "-o", "plain", "-g", "", "-b",
                                               "127.0.0.1", "-l", QString::number(kSocksPort)});
    Helper tunnel(kProxyDir + "/kv-tun2socks", {"-loglevel", "error", "-device", "tun://kivotun", "-proxy",
                                                QStringLiteral("socks5://127.0.0.1:%1").arg(kSocksPort)});
    bool ready = waitFor([] { return listening(kSocksPort); }) &&
                 waitFor([] { return QFile::exists("/proc/self/net/dev") && run("ip", {"link", "show", "kivotun"}); });
    ready = ready && run("ip", {"addr", "replace", "10.1.87.10/24", "dev", "kivotun"}) &&
            run("ip", {"link", "set", "kivotun", "up"}) && run("ip", {"route", "replace", kNode, "via", "10.87.0.1"}) &&
            run("ip", {"route", "replace", "0.0.0.0/1", "via", "10.1.87.1", "dev", "kivotun"}) &&
            run("ip", {"route", "replace", "128.0.0.0/1", "via", "10.1.87.1", "dev", "kivotun"});
    if (!ready) {
        std::fprintf(stderr, "the tunnel did not come up\n");
        return 1;
    }
    const qint64 tun2socks = tunnel.process->processId();

    ProxyServer proxy(0, QHostAddress(QHostAddress::LocalHost), kSocksPort);
    proxy.start();
    Route routes[] = {
        {"(a) kv-tun2socks", {}},
        {"(b) ProxyServer", {"-x", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port())}},
        {"(c) kv-ss-local", {"--socks5-hostname", QStringLiteral("127.0.0.1:%1").arg(kSocksPort)}},
    };
    const QString big = kOrigin + QStringLiteral("/files/big.bin");

    double cpu = 0;
    for (int run = 0; run < runs; ++run) {
        for (Route &route : routes) {
            const double before = &route == &routes[0] ? cpuSeconds(tun2socks) : 0;
            route.throughput += curlFigures(route.via, big, "%{speed_download}").value(0) / 1e6 / runs;
            if (&route == &routes[0])
                cpu += cpuSeconds(tun2socks) - before;
        }
    }
    QList<double> times[3];
    for (int i = 0; i < smallRequests; ++i) { // interleaved too: the machine's load changes meanwhile
        for (int r = 0; r < 3; ++r)
            times[r].append(curlFigures(routes[r].via, kOrigin + QStringLiteral("/small"), "%{time_total}").value(0) * 1000);
    }
    for (int r = 0; r < 3; ++r)
        routes[r].latency = median(times[r]);

    // 50 flows at once through the tunnel, each a slice of the large file.
    std::vector<std::unique_ptr<QProcess>> flows;
    const qint64 slice = megabytes * 1024 * 1024 / 50;
    for (int i = 0; i < 50; ++i) {
        auto curl = std::make_unique<QProcess>();
        curl->start("curl", {"-sS", "--fail", "-o", "/dev/null", "-r",
                             QStringLiteral("%1-%2").arg(i * slice).arg((i + 1) * slice - 1), big});
        flows.push_back(std::move(curl));
    }
    for (auto &curl : flows)
        curl->waitForFinished(120000);
    const long peakKiB = statusKiB(tun2socks, "VmHWM:");

    const Route &tun = routes[0], &system = routes[1], &limit = routes[2];
    std::printf("large download: %lld MB x %d runs; small requests: %d x 512 B\n", megabytes, runs, smallRequests);
    for (const Route &route : routes)
        std::printf("  %-18s %8.1f MB/s   median %.3f ms\n", route.name, route.throughput, route.latency);
    std::printf("throughput (a)/(b) = %.3f   (target >= 0.6)\n", tun.throughput / system.throughput);
    std::printf("throughput (a)/(c) = %.3f, (b)/(c) = %.3f\n", tun.throughput / limit.throughput,
                system.throughput / limit.throughput);
    std::printf("small requests (a) - (b) = %.3f ms median   (target <= 0)\n", tun.latency - system.latency);
    std::printf("kv-tun2socks CPU: %.2f s per GB\n", cpu / (double(megabytes) * runs / 1024));
    std::printf("kv-tun2socks peak RSS with 50 flows: %ld KiB   (target <= 32768)\n", peakKiB);
    proxy.stop();
    return 0;
}
