// Frame times of the connect screen's turning rings (DualCircularProgressIndicator, as they run
// while connecting) with the local proxy idle and while it relays at full speed on the same UI
// thread: a download loop in another process pulls data through ProxyServer from an origin
// behind a SOCKS5 server of the benchmark's own. Frames are timed as they are swapped.
// Run under Xvfb with the xcb platform, as the screenshots are:
//   xvfb-run -a -s "-screen 0 1280x800x24" bench_connect_animation [seconds=3]
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/service_registry.h"
#include "bench_table.h"
#include "child_processes.h"
#include "loopback_relays.h"
#include "platform/url_launcher.h"
#include "proxy/server/proxy_server.h"
#include "util/logger.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

// The child that downloads through the relay for that long; prints the megabytes it got.
int downloadFor(uint16_t relayPort, uint16_t originPort, double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    constexpr size_t kPiece = 32 << 20;
    size_t bytes = 0;
    LoopbackRelays::Tunnel tunnel(relayPort, LoopbackRelays::Tunnel::Kind::httpConnect, originPort);
    while (Clock::now() < end && tunnel.get(kPiece))
        bytes += kPiece;
    std::printf("%.1f\n", double(bytes) / 1e6);
    return 0;
}

class FrameClock
{
public:
    explicit FrameClock(QQuickWindow &window)
    {
        m_timer.start();
        // On the render thread, as each frame reaches the screen.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
            const std::lock_guard lock(m_mutex);
            const qint64 now = m_timer.nsecsElapsed();
            if (m_last >= 0)
                m_intervals.push_back(double(now - m_last) / 1e6);
            m_last = now;
        }, Qt::DirectConnection);
    }
    // The intervals since the last call, in ms.
    std::vector<double> take()
    {
        const std::lock_guard lock(m_mutex);
        std::vector<double> intervals;
        intervals.swap(m_intervals);
        return intervals;
    }

private:
    QElapsedTimer m_timer;
    std::mutex m_mutex;
    qint64 m_last = -1;
    std::vector<double> m_intervals;
};

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size())))];
}

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 4 && std::string(argv[1]) == "--download")
        return downloadFor(uint16_t(std::atoi(argv[2])), uint16_t(std::atoi(argv[3])), std::atof(argv[4]));
    if (argc > 2 && argv[1][0] == '-') {
        LoopbackRelays::serveRole(argv[1], uint16_t(std::atoi(argv[2])));
        return 2;
    }
    QGuiApplication app(argc, argv);
    Logging::applyBuildFilter();
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 3;
    KivoApp::prepareApplication();
    QTemporaryDir settings;
    ServiceRegistry &registry = ServiceRegistry::instance();
    initServices(registry, settings.path());
    QQmlApplicationEngine engine;
    KivoApp root(registry, std::make_unique<DesktopUrlLauncher>());
    if (!root.load(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(480, 760);
    // Only the rings draw: the start-up screens below would draw frames of their own.
    window->findChild<QQuickItem *>(QStringLiteral("routeStack"))->setVisible(false);
    wait(500);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/widget/DualCircularProgressIndicator.qml")));
    auto *rings = qobject_cast<QQuickItem *>(component.createWithInitialProperties({{QStringLiteral("running"), true}}));
    if (!rings) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    rings->setParentItem(window->contentItem());
    rings->setPosition({240 - rings->width() / 2, 380 - rings->height() / 2});

    Children children;
    const quint16 origin = children.role(QStringLiteral("--origin"), 0);
    const quint16 socks = children.role(QStringLiteral("--socks"), 0);
    ProxyServer proxy(0, QHostAddress(QHostAddress::LocalHost), socks);
    proxy.start();

    FrameClock clock(*window);
    wait(int(seconds * 1000));
    const std::vector<double> idle = clock.take();

    QProcess download;
    download.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--download"), QString::number(proxy.port()), QString::number(origin), QString::number(seconds)});
    QEventLoop finished;
    QObject::connect(&download, &QProcess::finished, &finished, &QEventLoop::quit);
    finished.exec();
    const std::vector<double> busy = clock.take();
    const double megabytes = download.readAllStandardOutput().trimmed().toDouble();

    std::fprintf(stderr, "connect animation: %zu frames idle, %zu while relaying (%s)\n", idle.size(), busy.size(),
                 qPrintable(QGuiApplication::platformName()));
    benchRow("ring frame ms p50, relaying (peer: idle)", quantile(busy, 0.5), quantile(idle, 0.5), NAN, "< 33");
    benchRow("ring frame ms p99, relaying (peer: idle)", quantile(busy, 0.99), quantile(idle, 0.99), NAN, "< 33");
    benchRow("ring frame ms max, relaying (peer: idle)", quantile(busy, 1), quantile(idle, 1), NAN, "< 33");
    benchRow("relay MB/s on the UI thread meanwhile", megabytes / seconds, NAN, NAN, "-");
    return 0;
}
