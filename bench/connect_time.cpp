// Time from connect to connected in system-proxy mode against a local ss-server, split into
// the time spent waiting on helper processes and our own part, and compared with the time
// kv-ss-local alone needs until its SOCKS port listens. prepare(), which every connect runs
// first on the UI thread, is timed on its own.
//
// With --transparent, the transparent mode instead, inside the namespace test bed (it changes
// routes: run it there only) against a node in the bed's world, once with the mode's 100 ms
// polls and once with 10 ms polls: the difference is the part spent in the polls.
//
//   bench_connect_time [runs]
//   testing/netns/kivo-netns -- build/bench/bench_connect_time --transparent [runs]
#include "bench_table.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "proxy/http_proxy.h"
#include "proxy/route_ledger.h"
#include "proxy/wintun_proxy.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "loopback_ports.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");

// Adds up the time the mode spends waiting on programs it runs or starts.
class TimingRunner : public CommandRunner
{
public:
    qint64 waitedNs = 0;
    qint64 sysproxyNs = 0; // the part of waitedNs spent on sysproxy
    QCoro::Task<CommandResult> run(Command command) override
    {
        const bool sysproxy = command.program.endsWith(QStringLiteral("sysproxy"));
        QElapsedTimer timer;
        timer.start();
        CommandResult result = co_await m_inner.run(std::move(command));
        waitedNs += timer.nsecsElapsed();
        if (sysproxy)
            sysproxyNs += timer.nsecsElapsed();
        co_return result;
    }
    QCoro::Task<ProcessHandle> start(Command command) override
    {
        QElapsedTimer timer;
        timer.start();
        ProcessHandle handle = co_await m_inner.start(std::move(command));
        waitedNs += timer.nsecsElapsed();
        co_return handle;
    }

private:
    ProcessRunner m_inner;
};

class SilentMessenger : public Messenger
{
public:
    void show(const QString &text) override { std::fprintf(stderr, "notice: %s\n", qPrintable(text)); }
    void showWithUrl() override {}
};



QCoro::Task<> untilListening(int port)
{
    while (!listening(port, 100))
        co_await QCoro::sleepFor(1ms);
}

QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

struct Figures
{
    QList<double> prepare, connect, helpers, sysproxy, own, usable, alone;
};

QCoro::Task<> measure(int runs, const QString &link, Figures &figures)
{
    auto runner = std::make_unique<TimingRunner>();
    TimingRunner *timing = runner.get();
    Platform platform(std::move(runner), ProxyFolder(kProxyDir), [](Shell &shell, const ProxyFolder &folder) {
        return std::make_unique<LinuxSystemTools>(shell, folder);
    });
    SilentMessenger messenger;
    HttpProxy proxy([](ProxyState) {}, messenger, {.platform = platform, .configuredSocksPort = [] { return 0; }});
    const auto profile = Profile::parse(link);
    ProcessRunner plain;

    for (int run = 0; run < runs; ++run) {
        // The limit: kv-ss-local alone, from start until its SOCKS port listens.
        const int alonePort = freePort();
        const Command client = platform.helpers().ssLocal(*profile, alonePort);
        QElapsedTimer alone;
        alone.start();
        ProcessHandle handle = co_await plain.start(client);
        co_await untilListening(alonePort);
        figures.alone << ms(alone.nsecsElapsed());
        handle->kill();
        handle.reset();

        QElapsedTimer preparing;
        preparing.start();
        co_await proxy.prepare();
        figures.prepare << ms(preparing.nsecsElapsed());
        timing->waitedNs = 0;
        timing->sysproxyNs = 0;
        QElapsedTimer total;
        total.start();
        if (!co_await proxy.connect(link, ProxyMode::all)) {
            std::fprintf(stderr, "connect failed\n");
            co_return;
        }
        const qint64 connectedNs = total.nsecsElapsed();
        const qint64 helperNs = timing->waitedNs;
        co_await untilListening(proxy.socksPort());
        figures.connect << ms(connectedNs);
        figures.helpers << ms(helperNs);
        figures.sysproxy << ms(timing->sysproxyNs);
        figures.own << ms(connectedNs - helperNs);
        figures.usable << ms(total.nsecsElapsed());
        co_await proxy.disconnect();
    }
}

struct TunnelFigures
{
    QList<double> connect, helpers;
};

QCoro::Task<> measureTunnel(int runs, const QString &link, std::chrono::milliseconds poll, TunnelFigures &figures)
{
    auto runner = std::make_unique<TimingRunner>();
    TimingRunner *timing = runner.get();
    Platform platform(std::move(runner), ProxyFolder(kProxyDir), [](Shell &shell, const ProxyFolder &folder) {
        return std::make_unique<LinuxSystemTools>(shell, folder);
    });
    SilentMessenger messenger;
    RouteLedger ledger;
    WintunProxy proxy([](ProxyState) {}, messenger,
                      WintunProxy::Environment{.platform = platform,
                                               .configuredSocksPort = [] { return 0; },
                                               .renewLink = [] {},
                                               .reconnect = [] {},
                                               .apiAddresses = {},
                                               .setLatencySource = [](const QString &) {},
                                               .routes = ledger,
                                               .pollInterval = poll});
    for (int run = 0; run < runs; ++run) {
        co_await proxy.prepare();
        timing->waitedNs = 0;
        QElapsedTimer total;
        total.start();
        if (!co_await proxy.connect(link, ProxyMode::all)) {
            std::fprintf(stderr, "transparent connect failed\n");
            co_return;
        }
        figures.connect << ms(total.nsecsElapsed());
        figures.helpers << ms(timing->waitedNs);
        co_await proxy.disconnect();
    }
}

int benchTransparent(int runs)
{
    const QByteArray world = qgetenv("KIVO_NETNS_WORLD");
    if (world.isEmpty()) {
        std::fprintf(stderr, "--transparent changes routes: run it inside testing/netns/kivo-netns\n");
        return 2;
    }
    QProcess node;
    node.start("nsenter", {"-t", QString::fromLatin1(world), "-n", "--", "/usr/bin/ss-server", "-s", "198.18.0.10", "-p",
                           "8390", "-k", "bench-pw", "-m", "aes-256-gcm", "-u"});
    node.waitForStarted();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("198.18.0.10"), 8390);
        if (probe.waitForConnected(100))
            break;
        QThread::msleep(20);
    }
    const QString link = "ssr://" + b64("198.18.0.10:8390:origin:aes-256-gcm:plain:" + b64("bench-pw").toLatin1() +
                                        "/?obfsparam=");
    TunnelFigures slow;
    TunnelFigures fast;
    QCoro::waitFor(measureTunnel(runs, link, WintunProxy::kPollInterval, slow));
    QCoro::waitFor(measureTunnel(runs, link, 10ms, fast));
    node.terminate();
    node.waitForFinished(2000);

    const double polls = (median(slow.connect) - median(fast.connect)) * 100.0 / 90.0;
    std::fprintf(stderr, "transparent connect, %d runs, medians in ms; with 10 ms polls connected in %.1f\n", runs,
                 median(fast.connect));
    benchRow("transparent connect -> connected ms", median(slow.connect), NAN, NAN, "< 1500");
    benchRow("  of it waiting on helpers and tools ms", median(slow.helpers), NAN, NAN, "-");
    benchRow("  of it in the 100 ms polls ms", polls, NAN, NAN, "-");
    return slow.connect.size() == runs && fast.connect.size() == runs ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Logging::applyBuildFilter();
    QStringList args = app.arguments().mid(1);
    const bool transparent = args.removeAll(QStringLiteral("--transparent")) > 0;
    const int runs = args.isEmpty() ? 15 : qMax(1, args.first().toInt());
    if (transparent)
        return benchTransparent(runs);

    // sysproxy keeps its state in a file here, never in a desktop's settings.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");

    int serverPort = freePort();
    while (serverPort == 8388)
        serverPort = freePort();
    QFile config(runtime.filePath("server.json"));
    config.open(QIODevice::WriteOnly);
    config.write("{\"server\":\"127.0.0.1\",\"server_port\":" + QByteArray::number(serverPort) +
                 ",\"password\":\"bench-pw\",\"method\":\"aes-256-gcm\"}");
    config.close();
    QProcess server;
    server.start("/usr/bin/ss-server", {"-c", config.fileName()});
    server.waitForStarted();
    while (!listening(serverPort, 100))
        QThread::msleep(5);

    const QString link = "ssr://" + b64("127.0.0.1:" + QByteArray::number(serverPort) +
                                        ":origin:aes-256-gcm:plain:" + b64("bench-pw").toLatin1() + "/?obfsparam=");
    Figures figures;
    QCoro::waitFor(measure(runs, link, figures));
    server.terminate();
    server.waitForFinished(2000);

    std::fprintf(stderr, "system-proxy connect, %d runs, medians in ms\n", runs);
    std::fprintf(stderr, "  waiting on helpers %.1f, of it sysproxy %.1f, own part %.1f, until SOCKS listens %.1f\n",
                 median(figures.helpers), median(figures.sysproxy), median(figures.own), median(figures.usable));
    benchRow("prepare() ms", median(figures.prepare), NAN, NAN, "< 2");
    benchRow("connect -> connected ms (limit: kv-ss-local up)", median(figures.connect), NAN, median(figures.alone), "< 30");
    benchRow("  of it waiting on sysproxy ms", median(figures.sysproxy), NAN, NAN, "-");
    return figures.connect.isEmpty() ? 1 : 0;
}
