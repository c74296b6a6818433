// curl → ProxyServer → ss-local → ss-server → origin, all real programs on loopback.
#include "origin_server.h"
#include "proxy/server/proxy_handler.h"
#include "proxy/server/proxy_server.h"
#include "loopback_ports.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
const QString kPassword = QStringLiteral("kivo-test-password");
const QString kMethod = QStringLiteral("chacha20-ietf-poly1305");


bool waitUntilListening(quint16 port)
{
    return QTest::qWaitFor([port] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(100);
    }, 5000);
}
}

class TstProxyEndToEnd : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QProcess ssServer;
    QProcess ssLocal;
    std::unique_ptr<OriginServer> plainOrigin;
    std::unique_ptr<OriginServer> tlsOrigin;
    std::unique_ptr<ProxyServer> proxy;

    void startNode()
    {
        const QString serverPort = QString::number(freePort());
        const quint16 socksPort = freePort();
        ssServer.start(QStringLiteral("ss-server"), {"-s", "127.0.0.1", "-p", serverPort, "-k", kPassword, "-m", kMethod});
        ssLocal.start(QStringLiteral("ss-local"), {"-s", "127.0.0.1", "-p", serverPort, "-b", "127.0.0.1", "-l",
                                                   QString::number(socksPort), "-k", kPassword, "-m", kMethod});
        QVERIFY2(ssServer.waitForStarted() && ssLocal.waitForStarted(), "ss-server and ss-local must be installed");
        QVERIFY(waitUntilListening(serverPort.toUShort()));
        QVERIFY(waitUntilListening(socksPort));
        proxy = std::make_unique<ProxyServer>(0, QHostAddress(QHostAddress::LocalHost), socksPort);
        proxy->start();
    }

    // Runs curl with the arguments; a real event loop keeps relaying meanwhile (QTest's
    // polling waits would idle between rounds and throttle the transfer).
    QByteArray curl(const QStringList &arguments, int timeout = 20000)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        QEventLoop loop;
        connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        process.start(QStringLiteral("curl"), QStringList {"-sS", "--fail", "--max-time", "30"} + arguments);
        loop.exec();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            qWarning() << "curl failed:" << process.readAllStandardError();
        return process.readAllStandardOutput();
    }

    QString proxyUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(proxy->port()); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        const QSslConfiguration tls = OriginServer::makeTlsConfiguration(dir.path());
        QVERIFY2(!tls.isNull(), "openssl must be installed");
        plainOrigin = std::make_unique<OriginServer>();
        tlsOrigin = std::make_unique<OriginServer>(tls);
        startNode();
    }

    void cleanupTestCase()
    {
        proxy.reset();
        for (QProcess *process : {&ssLocal, &ssServer}) {
            process->kill();
            process->waitForFinished(2000);
        }
    }

    void fetchesThroughTheNode_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("route"); // how curl reaches the proxy
        QTest::newRow("http request") << "http" << "proxy";
        QTest::newRow("https tunnel") << "https" << "proxy";
        QTest::newRow("socks5 pass-through") << "http" << "socks";
    }
    void fetchesThroughTheNode()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, route);
        const quint16 originPort = scheme == QLatin1String("https") ? tlsOrigin->port() : plainOrigin->port();
        const QString url = QStringLiteral("%1://127.0.0.1:%2/hello").arg(scheme).arg(originPort);
        const QStringList via = route == QLatin1String("proxy")
                                    ? QStringList {"-x", proxyUrl()}
                                    : QStringList {"--socks5-hostname", QStringLiteral("127.0.0.1:%1").arg(proxy->port())};
        QCOMPARE(curl(via + QStringList {"-k", url}), QByteArray("hello from origin"));
        QTRY_COMPARE(ProxyHandler::liveCount(), 0);
    }

    void originSeesTheRewrittenHeader()
    {
        const QByteArray header = curl({"-x", proxyUrl(), "-H", "Proxy-Connection: keep-alive",
                                        QStringLiteral("http://127.0.0.1:%1/header?q=1").arg(plainOrigin->port())});
        QVERIFY2(header.startsWith("GET /header?q=1 HTTP/1.1\r\n"), header.constData());
        QVERIFY(header.contains("\r\nConnection: close\r\n"));
        QVERIFY(!header.contains("Proxy-Connection"));
    }

    void largeDownloadArrivesIntact_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("http") << "http";
        QTest::newRow("https") << "https";
    }
    void largeDownloadArrivesIntact()
    {
        QFETCH(QString, scheme);
        const bool https = scheme == QLatin1String("https");
        constexpr qint64 bytes = 100 * 1024 * 1024;
        const QString file = dir.filePath(QStringLiteral("download-") + scheme);
        const quint16 port = https ? tlsOrigin->port() : plainOrigin->port();
        curl({"-x", proxyUrl(), "-k", "-o", file, QStringLiteral("%1://127.0.0.1:%2/bytes/%3").arg(scheme).arg(port).arg(bytes)},
             60000);
        QFile downloaded(file);
        QVERIFY(downloaded.open(QIODevice::ReadOnly));
        QCOMPARE(downloaded.size(), bytes);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        QVERIFY(hash.addData(&downloaded));
        QCOMPARE(hash.result().toHex(), OriginServer::patternSha256(bytes));
    }
};

QTEST_GUILESS_MAIN(TstProxyEndToEnd)
#include "tst_proxy_end_to_end.moc"
