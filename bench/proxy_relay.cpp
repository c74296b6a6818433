// The local proxy's relay against privoxy and against the limit, every program in its own process
// so that CPU and memory are each program's alone:
//   no crypto: client → relay → SOCKS5 server of this benchmark → origin of this benchmark, where
//     the relay is ProxyServer, privoxy (forward-socks5t) or a minimal copy relay (the limit);
//   behind ss-local: client → relay → ss-local → ss-server → origin, the limit being the client
//     talking SOCKS5 to ss-local itself.
// Figures: one long download per route (throughput and the relay's CPU per GB), the round trip of
// small requests on one long-lived tunnel, and bursts of parallel CONNECT tunnels (throughput,
// listen-queue overflows, the relay's peak memory and what it keeps after). Routes are interleaved
// and every figure is the median of its runs.
// Usage: bench_proxy_relay [megabytes=400] [tunnels=500] [runs=5]
#include "bench_table.h"
#include "child_processes.h"
#include "loopback_relays.h"
#include "proc_stats.h"
#include "proxy/server/proxy_server.h"
#include "util/logger.h"
#include "loopback_ports.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

using LoopbackRelays::Tunnel;
using Clock = std::chrono::steady_clock;

namespace {
const QString kPassword = QStringLiteral("kivo-bench-password");
const QString kMethod = QStringLiteral("chacha20-ietf-poly1305");
constexpr size_t kTunnelBytes = 1 << 20;
constexpr int kSmallRequests = 2000;

double seconds(Clock::duration elapsed)
{
    return std::chrono::duration<double>(elapsed).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? NAN : values[values.size() / 2];
}

// The role of a child process of this benchmark; prints its port, then serves until killed.
int runRole(int argc, char *argv[])
{
    const std::string role = argv[1];
    const uint16_t socksPort = argc > 2 ? uint16_t(std::atoi(argv[2])) : 0;
    if (role == "--proxy") {
        QCoreApplication app(argc, argv);
        Logging::applyBuildFilter();
        ProxyServer proxy(0, QHostAddress(QHostAddress::LocalHost), socksPort);
        proxy.start();
        std::printf("%u\n", proxy.port());
        std::fflush(stdout);
        return app.exec();
    }
    LoopbackRelays::serveRole(role, socksPort);
    return 2;
}

quint16 startPrivoxy(Children &children, const QTemporaryDir &dir, const QString &name, quint16 socksPort, pid_t *pid)
{
    const quint16 port = freePort();
    QFile config(dir.filePath(name));
    config.open(QIODevice::WriteOnly);
    // The same listen queue as ours, and room for every tunnel of a burst.
    config.write(QStringLiteral("listen-address 127.0.0.1:%1\nforward-socks5t / 127.0.0.1:%2 .\n"
                                "listen-backlog 4096\nmax-client-connections 4096\nkeep-alive-timeout 5\nsocket-timeout 30\n")
                     .arg(port)
                     .arg(socksPort)
                     .toUtf8());
    config.close();
    *pid = children.program(QStringLiteral("privoxy"), {QStringLiteral("--no-daemon"), config.fileName()}, port);
    return port;
}

struct Route
{
    const char *name;
    quint16 port;
    pid_t pid; // the relay's process; 0 where there is none
    Tunnel::Kind kind = Tunnel::Kind::httpConnect;
    std::vector<double> throughput, cpuPerGB, roundTrip, burst, overflows, peak, after;
    double idle = NAN;
};

// One download on a fresh tunnel: MB/s, and the relay's CPU seconds per GB.
void download(Route &route, quint16 origin, size_t bytes)
{
    Tunnel tunnel(route.port, route.kind, origin);
    const double cpu = route.pid ? ProcStats::cpuSeconds(route.pid) : 0;
    const auto start = Clock::now();
    if (!tunnel.get(bytes)) {
        std::fprintf(stderr, "%s: download failed\n", route.name);
        return;
    }
    const double elapsed = seconds(Clock::now() - start);
    route.throughput.push_back(double(bytes) / 1e6 / elapsed);
    if (route.pid)
        route.cpuPerGB.push_back((ProcStats::cpuSeconds(route.pid) - cpu) / (double(bytes) / 1e9));
}

void burst(Route &route, quint16 origin, int tunnels)
{
    ProcStats::resetPeak(route.pid);
    const long overflows = ProcStats::listenOverflows();
    std::atomic<int> failed {0};
    std::vector<std::thread> clients;
    clients.reserve(size_t(tunnels));
    const auto start = Clock::now();
    for (int i = 0; i < tunnels; ++i) {
        clients.emplace_back([&] {
            Tunnel tunnel(route.port, route.kind, origin);
            if (!tunnel.get(kTunnelBytes))
                ++failed;
        });
    }
    for (std::thread &client : clients)
        client.join();
    const double elapsed = seconds(Clock::now() - start);
    if (failed > 0)
        std::fprintf(stderr, "%s: %d of %d tunnels failed\n", route.name, failed.load(), tunnels);
    route.burst.push_back(double(tunnels - failed) * double(kTunnelBytes) / 1e6 / elapsed);
    route.overflows.push_back(double(ProcStats::listenOverflows() - overflows));
    route.peak.push_back(ProcStats::peakResidentMiB(route.pid));
    QThread::msleep(1000); // time to hand memory back
    route.after.push_back(ProcStats::residentMiB(route.pid) - route.idle);
}

double maxOf(const std::vector<double> &values)
{
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}
} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && argv[1][0] == '-' && argv[1][1] == '-')
        return runRole(argc, argv);
    QCoreApplication app(argc, argv);
    const size_t megabytes = argc > 1 ? size_t(std::atol(argv[1])) : 400;
    const int tunnels = argc > 2 ? std::atoi(argv[2]) : 500;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    QTemporaryDir dir;
    Children children(dir.path());
    const quint16 origin = children.role(QStringLiteral("--origin"), 0);
    const quint16 socks = children.role(QStringLiteral("--socks"), 0);
    Route ours {"ProxyServer", 0, 0}, privoxy {"privoxy", 0, 0}, limit {"copy relay", 0, 0};
    ours.port = children.role(QStringLiteral("--proxy"), socks, &ours.pid);
    limit.port = children.role(QStringLiteral("--copy-relay"), socks, &limit.pid);
    privoxy.port = startPrivoxy(children, dir, QStringLiteral("privoxy.conf"), socks, &privoxy.pid);

    const quint16 nodePort = freePort(), ssLocalPort = freePort();
    children.program(QStringLiteral("ss-server"), {"-s", "127.0.0.1", "-p", QString::number(nodePort), "-k", kPassword, "-m", kMethod},
                     nodePort);
    const pid_t ssLocalPid = children.program(
        QStringLiteral("ss-local"),
        {"-s", "127.0.0.1", "-p", QString::number(nodePort), "-b", "127.0.0.1", "-l", QString::number(ssLocalPort), "-k", kPassword,
         "-m", kMethod},
        ssLocalPort);
    Route oursSs {"ProxyServer via ss-local", 0, 0}, privoxySs {"privoxy via ss-local", 0, 0},
        direct {"ss-local direct", ssLocalPort, ssLocalPid, Tunnel::Kind::socks5};
    oursSs.port = children.role(QStringLiteral("--proxy"), ssLocalPort, &oursSs.pid);
    privoxySs.port = startPrivoxy(children, dir, QStringLiteral("privoxy-ss.conf"), ssLocalPort, &privoxySs.pid);

    QThread::msleep(300);
    for (Route *route : {&ours, &privoxy, &limit})
        route->idle = ProcStats::residentMiB(route->pid);

    for (int run = 0; run < runs; ++run) {
        for (Route *route : {&ours, &privoxy, &limit, &oursSs, &privoxySs, &direct})
            download(*route, origin, megabytes << 20);
    }
    {
        std::vector<std::unique_ptr<Tunnel>> open;
        for (Route *route : {&ours, &privoxy, &limit})
            open.push_back(std::make_unique<Tunnel>(route->port, route->kind, origin));
        for (int i = 0; i < kSmallRequests; ++i) {
            int at = 0;
            for (Route *route : {&ours, &privoxy, &limit}) {
                const auto start = Clock::now();
                if (open[size_t(at++)]->get(512))
                    route->roundTrip.push_back(seconds(Clock::now() - start) * 1e6);
            }
        }
    }
    for (int run = 0; run < std::min(runs, 3); ++run) {
        for (Route *route : {&ours, &privoxy, &limit})
            burst(*route, origin, tunnels);
    }

    std::fprintf(stderr, "proxy relay: %zu MB downloads x %d, %d x 512 B on one tunnel, %d tunnels of 1 MiB x %d\n", megabytes, runs,
                 kSmallRequests, tunnels, std::min(runs, 3));
    benchRow("relay MB/s, one stream, no crypto", median(ours.throughput), median(privoxy.throughput), median(limit.throughput),
             "ours/limit >= 0.9");
    benchRow("relay CPU s/GB, one stream, no crypto", median(ours.cpuPerGB), median(privoxy.cpuPerGB), median(limit.cpuPerGB),
             "lower is better");
    benchRow("relay MB/s, one stream, via ss-local", median(oursSs.throughput), median(privoxySs.throughput), median(direct.throughput),
             "ours/limit >= 0.9");
    benchRow("relay round trip us, 512 B, one tunnel", median(ours.roundTrip), median(privoxy.roundTrip), median(limit.roundTrip),
             "ours-limit < 1000");
    const std::string burstName = "burst MB/s, " + std::to_string(tunnels) + " tunnels x 1 MiB";
    benchRow(burstName.c_str(), median(ours.burst), median(privoxy.burst), median(limit.burst), "ratio >= 1.3");
    benchRow("burst listen overflows (max)", maxOf(ours.overflows), maxOf(privoxy.overflows), maxOf(limit.overflows), "0");
    benchRow("burst peak RSS MiB (max)", maxOf(ours.peak), maxOf(privoxy.peak), maxOf(limit.peak), "ours <= 64");
    benchRow("RSS MiB above idle 1 s after burst", median(ours.after), median(privoxy.after), median(limit.after), "ours <= 10");
    std::fprintf(stderr, "idle RSS MiB: ProxyServer %.1f, privoxy %.1f, copy relay %.1f\n", ours.idle, privoxy.idle, limit.idle);
    return 0;
}
