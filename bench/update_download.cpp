// A 64 MB update download from the stand-in back end through the secure transport, as the
// update check downloads an installer (HttpClient::download with the pinned transport, progress
// reported to an InstallerDownload), against `curl --http2` fetching the same file from the same
// server in the same run. Rounds are interleaved; the figures are median MB/s, wall time from
// the request to the last byte on disk, with curl's process start included (a few ms next to
// the transfer).
#include "backend_process.h"
#include "bench_table.h"
#include "controllers/installer_download.h"
#include "dududur/http_client.h"
#include "dududur/secure_dio.h"
#include "util/logger.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
constexpr qint64 kBytes = qint64(64) << 20;
constexpr int kRounds = 5;
const QString kName = QStringLiteral("bench.deb");

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double megabytesPerSecond(qint64 bytes, qint64 nanoseconds)
{
    return double(bytes) / double(1 << 20) / (double(nanoseconds) / 1e9);
}

// MB/s of one download by our client, or 0 when it did not bring the whole file.
QCoro::Task<double> ourDownload(int port, QString savePath)
{
    auto client = HttpClient::create();
    secureDio(*client, QUrl(QStringLiteral("http://secure.kivo.test/") + BackendProcess::pinnedFingerprint()));
    InstallerDownload state;
    HttpProgress onProgress = [&state](qint64 bytes, qint64 total) { state.progress(bytes, total); };
    const QString uri = QStringLiteral("https://127.0.0.1:%1/updates/%2").arg(port).arg(kName);
    QElapsedTimer timer;
    timer.start();
    auto fetching = client->download(uri, savePath, onProgress);
    const HttpResponse response = co_await std::move(fetching);
    const qint64 elapsed = timer.nsecsElapsed();
    const qint64 size = QFileInfo(savePath).size();
    QFile::remove(savePath);
    if (!response.isSuccess() || size != kBytes) {
        std::fprintf(stderr, "our download answered %d with %lld bytes\n", response.statusCode, static_cast<long long>(size));
        co_return 0.0;
    }
    co_return megabytesPerSecond(kBytes, elapsed);
}

// MB/s of one `curl --http2` download that trusts the server's own certificate.
double curlDownload(int port, const QString &savePath)
{
    const QString host = QStringLiteral("secure.kivo.test");
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("--http2"), QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("--cacert"),
                QStringLiteral(KIVO_SOURCE_DIR "/testing/certs/secure_self.crt"), QStringLiteral("--resolve"),
                QStringLiteral("%1:%2:127.0.0.1").arg(host).arg(port), QStringLiteral("-o"), savePath,
                QStringLiteral("https://%1:%2/updates/%3").arg(host).arg(port).arg(kName)});
    curl.waitForFinished(120000);
    const qint64 elapsed = timer.nsecsElapsed();
    const qint64 size = QFileInfo(savePath).size();
    QFile::remove(savePath);
    if (curl.exitCode() != 0 || size != kBytes) {
        std::fprintf(stderr, "curl exited %d with %lld bytes\n", curl.exitCode(), static_cast<long long>(size));
        return 0;
    }
    return megabytesPerSecond(kBytes, elapsed);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Logging::applyBuildFilter();
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : kRounds;
    BackendProcess backend;
    if (!backend.start()) {
        std::fprintf(stderr, "the back end did not start\n");
        return 1;
    }
    backend.control(QStringLiteral("update_file"), QJsonObject{{"name", kName}, {"bytes", kBytes}});
    QTemporaryDir dir;
    const QString savePath = dir.filePath(QStringLiteral("download"));

    std::vector<double> ours, curl;
    for (int round = 0; round < rounds; ++round) {
        ours.push_back(QCoro::waitFor(ourDownload(backend.tlsPort(), savePath)));
        curl.push_back(curlDownload(backend.tlsPort(), savePath));
        std::fprintf(stderr, "round %d: ours %.1f MB/s, curl %.1f MB/s\n", round + 1, ours.back(), curl.back());
    }
    const bool failed = std::count(ours.begin(), ours.end(), 0.0) + std::count(curl.begin(), curl.end(), 0.0) > 0;
    benchRow("update download 64 MB, MB/s (peer: curl --http2)", median(ours), median(curl), NAN, "ratio >= 0.8");
    return failed ? 1 : 0;
}
