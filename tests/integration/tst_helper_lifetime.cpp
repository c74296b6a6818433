// Helpers do not outlive a client killed outright, and the next start clears what such runs
// left: a stray helper and the configuration file, with the node password, of a kv-ss-local
// killed during its start-up. The client runs as a child process: this program started again
// in a client role, with the real process runner, helpers and system-proxy mode.
#include "await_task.h"
#include "loopback_ports.h"
#include "recording_messenger.h"
#include "system_proxy_sandbox.h"

#include "models/profile.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "proxy/http_proxy.h"
#include "proxy/stray_helpers.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <iostream>

namespace {

const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
const QString kConnectedRole = QStringLiteral("--connected-client");
const QString kStartRole = QStringLiteral("--start");

std::unique_ptr<Platform> platform()
{
    return std::make_unique<Platform>(std::make_unique<ProcessRunner>(), ProxyFolder(kProxyDir),
                                      [](Shell &shell, const ProxyFolder &folder) {
                                          return std::make_unique<LinuxSystemTools>(shell, folder);
                                      });
}

// Client role: connects the system-proxy mode with the link, prints "ready <http> <socks>" and
// runs until it is killed.
int runConnectedClient(const QString &link)
{
    const auto host = platform();
    RecordingMessenger messenger;
    HttpProxy proxy([](ProxyState) {}, messenger,
                    HttpProxy::Environment{.platform = *host, .configuredSocksPort = [] { return 0; }});
    if (!awaitTask(proxy.prepare()) || !awaitTask(proxy.connect(link, ProxyMode::all))) {
        std::cerr << "not connected: " << messenger.shown.join(u',').toStdString() << std::endl;
        return 1;
    }
    std::cout << "ready " << proxy.httpPort() << ' ' << proxy.socksPort() << std::endl;
    return QCoreApplication::exec();
}

// Start role: what the client does at start-up with no connection up.
int runStart()
{
    const auto host = platform();
    awaitTask(endStrayHelpers(host->tools(), [] { return false; }));
    return 0;
}

QString b64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

struct Background
{
    QProcess process;
    Background(const QString &program, const QStringList &arguments)
    {
        process.start(program, arguments);
        process.waitForStarted();
    }
    ~Background()
    {
        process.terminate();
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

} // namespace

class TestHelperLifetime : public QObject
{
    Q_OBJECT

    SystemProxySandbox m_sandbox;
    std::unique_ptr<Platform> m_platform;

    LinuxSystemTools &tools() { return static_cast<LinuxSystemTools &>(m_platform->tools()); }
    QStringList configFiles() const { return QDir(m_sandbox.path()).entryList({"kv-ss-local-*"}, QDir::Files); }

private slots:
    void initTestCase()
    {
        m_sandbox.enter();
        QVERIFY(QFile::exists(kProxyDir + "/kv-ss-local"));
        m_platform = platform();
        QVERIFY(tools().helperProcesses(HelperCommands::kSsLocalImage).isEmpty());
    }

    // Whatever a failed check left running goes with the test.
    void cleanup() { awaitTask(tools().killImage(HelperCommands::kSsLocalImage)); }

    void killedClientLeavesNothingBehind()
    {
        QTemporaryDir www;
        QFile page(www.filePath("index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("through the node\n");
        page.close();
        const int originPort = freePort();
        Background origin("/usr/bin/python3",
                          {"-m", "http.server", QString::number(originPort), "--bind", "127.0.0.1", "-d", www.path()});
        const int serverPort = freePort();
        Background node("/usr/bin/ss-server",
                        {"-s", "127.0.0.1", "-p", QString::number(serverPort), "-k", "lifetime-pw", "-m", "aes-256-gcm"});
        QTRY_VERIFY_WITH_TIMEOUT(listening(originPort), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(listening(serverPort), 15000);
        const QString link = "ssr://" + b64("127.0.0.1:" + QByteArray::number(serverPort) +
                                            ":origin:aes-256-gcm:plain:" + b64("lifetime-pw").toLatin1() + "/?remark=");
        const std::optional<Profile> profile = Profile::parse(link);
        QVERIFY(profile);

        // A kv-ss-local killed outright during its start-up (it waits while its port is taken)
        // leaves its configuration file behind.
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        const Command starting = m_platform->helpers().ssLocal(*profile, taken.serverPort());
        QProcess killedEarly;
        killedEarly.start(starting.program, starting.arguments);
        QVERIFY(killedEarly.waitForStarted());
        QTRY_COMPARE(configFiles().size(), 1);
        ::kill(pid_t(killedEarly.processId()), SIGKILL);
        QVERIFY(killedEarly.waitForFinished());
        QCOMPARE(configFiles().size(), 1);

        // The client, connected: traffic flows through its helper.
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        client.start(QCoreApplication::applicationFilePath(), {kConnectedRole, link});
        QTRY_VERIFY_WITH_TIMEOUT(client.canReadLine() || client.state() == QProcess::NotRunning, 20000);
        const QStringList ready = QString::fromLatin1(client.readLine()).simplified().split(u' ');
        QCOMPARE(ready.value(0), QStringLiteral("ready"));
        const int httpPort = ready.value(1).toInt();
        const quint16 socksPort = quint16(ready.value(2).toInt());
        QProcess curl;
        curl.start("/usr/bin/curl", {"-s", "--max-time", "5", "--noproxy", "", "-x",
                                     "http://127.0.0.1:" + QString::number(httpPort),
                                     "http://127.0.0.1:" + QString::number(originPort) + "/index.html"});
        QVERIFY(curl.waitForFinished(8000));
        QCOMPARE(curl.readAllStandardOutput(), QByteArray("through the node\n"));
        QCOMPARE(tools().helperProcesses(HelperCommands::kSsLocalImage).size(), 1);

        // Killed outright: within a second no helper of ours runs and the port into the node is shut.
        ::kill(pid_t(client.processId()), SIGKILL);
        QVERIFY(client.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(tools().helperProcesses(HelperCommands::kSsLocalImage).isEmpty() &&
                                     !listening(socksPort, 50),
                                 1000);

        // A helper that did outlive its client (it was not started to end with it) ...
        const Command stray = m_platform->helpers().ssLocal(*profile, freePort());
        QProcess outlived;
        outlived.start(stray.program, stray.arguments);
        QVERIFY(outlived.waitForStarted());
        QTRY_COMPARE(tools().helperProcesses(HelperCommands::kSsLocalImage).size(), 1);

        // ... and the leftover file are gone after the next start.
        QProcess next;
        next.setProcessChannelMode(QProcess::ForwardedChannels);
        next.start(QCoreApplication::applicationFilePath(), {kStartRole});
        QVERIFY(next.waitForFinished(10000));
        QCOMPARE(next.exitCode(), 0);
        QVERIFY(outlived.waitForFinished(1000));
        QVERIFY(tools().helperProcesses(HelperCommands::kSsLocalImage).isEmpty());
        QCOMPARE(configFiles(), QStringList());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == kConnectedRole)
        return runConnectedClient(arguments.value(2));
    if (arguments.value(1) == kStartRole)
        return runStart();
    TestHelperLifetime test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helper_lifetime.moc"
