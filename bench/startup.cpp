// Start-up of the client against a minimal Material window: milliseconds from starting the
// process to its first frame (offscreen, as each reports it through the scene graph's frame
// log) and resident memory 1.5 s later, both programs started alternately, medians of runs.
//   bench_startup [runs=7]
#include "bench_table.h"
#include "proc_stats.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

const QByteArray kHello = R"(
import QtQuick
import QtQuick.Controls.Material
ApplicationWindow {
    visible: true
    width: 480
    height: 760
    Label { anchors.centerIn: parent; text: "你好" }
}
)";

int hello(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(kHello);
    return app.exec();
}

struct Start
{
    double firstFrameMs = NAN;
    double residentMiB = NAN;
};

// Starts the program and waits for the first "Frame rendered" line, stamped with the
// monotonic clock the parent reads too.
Start measure(const QString &program, const QStringList &arguments)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop=true"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{time boot} %{message}"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now); // the clock of "%{time boot}"
    const double started = double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    process.start(program, arguments);
    Start start;
    QByteArray pending;
    while (std::isnan(start.firstFrameMs) && process.waitForReadyRead(10000)) {
        pending += process.readAllStandardError();
        for (const QByteArray &line : pending.split('\n')) {
            if (line.contains("Frame rendered")) {
                start.firstFrameMs = line.trimmed().split(' ').first().toDouble() * 1000 - started;
                break;
            }
        }
    }
    QThread::msleep(1500);
    start.residentMiB = ProcStats::residentMiB(pid_t(process.processId()));
    process.kill();
    process.waitForFinished(3000);
    return start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? NAN : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--hello")
        return hello(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const QString client = QStringLiteral(KIVO_BINARY_DIR "/kivo");
    std::vector<double> ourFrame, ourRss, helloFrame, helloRss;
    for (int run = 0; run < runs; ++run) {
        const Start ours = measure(client, {});
        const Start minimal = measure(QCoreApplication::applicationFilePath(), {QStringLiteral("--hello")});
        ourFrame.push_back(ours.firstFrameMs);
        ourRss.push_back(ours.residentMiB);
        helloFrame.push_back(minimal.firstFrameMs);
        helloRss.push_back(minimal.residentMiB);
    }
    benchRow("first frame ms, offscreen (peer: Material hello)", median(ourFrame), median(helloFrame), NAN, "ratio <= 1.3");
    benchRow("idle RSS MiB (peer: Material hello)", median(ourRss), median(helloRss), NAN, "ratio <= 1.2");
    return 0;
}
