// One running client per user: a later start raises the running window and ends; the lock of a
// client killed outright is taken over, and only the client holding it repairs the system proxy.
#include "platform/single_instance.h"
#include "platform/window_front.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The built client, started in a private home and runtime directory without a desktop, so that
// sysproxy keeps its state in a file there.
class Client
{
public:
    Client(const QString &home, const QString &runtime)
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_log += m_process.readAll(); });
        m_process.start(QStringLiteral(KIVO_BINARY_DIR "/kivo"), QStringList());
    }
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool logged(const char *text) const { return m_log.contains(text); }
    QByteArray log() const { return m_log; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    int exitCode() const { return m_process.exitCode(); }
    void killHard() { m_process.kill(); m_process.waitForFinished(); }
    void terminate() { m_process.terminate(); m_process.waitForFinished(); }

private:
    QProcess m_process;
    QByteArray m_log;
};

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    QString m_home;
    QString m_runtime;

    // The system-proxy state that sysproxy keeps without a desktop.
    QString proxyStateFile() const { return QDir(m_runtime).filePath(QStringLiteral("kivo-sysproxy.json")); }
    void writeProxyState(int flag, const QString &server)
    {
        QFile file(proxyStateFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"flag", flag}, {"server", server}, {"bypass", "<local>"}, {"pac", ""}})
                       .toJson());
    }
    int proxyFlag() const
    {
        QFile file(proxyStateFile());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll())["flag"].toInt() : 0;
    }

private slots:
    void init()
    {
        // A fresh runtime directory per case: no lock or socket left from the one before.
        const QString name = QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
        m_home = m_root.filePath(name + QStringLiteral("/home"));
        m_runtime = m_root.filePath(name + QStringLiteral("/run"));
        QVERIFY(QDir().mkpath(m_home) && QDir().mkpath(m_runtime));
        QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void claims()
    {
        {
            SingleInstance first(m_runtime);
            QCOMPARE(first.claim(), SingleInstance::Claim::Sole);
            SingleInstance second(m_runtime);
            QCOMPARE(second.claim(), SingleInstance::Claim::Running);
        }
        // The lock goes with the client that held it.
        SingleInstance next(m_runtime);
        QCOMPARE(next.claim(), SingleInstance::Claim::Sole);
        // Nowhere to put a lock: the client runs, but cannot know of others.
        SingleInstance nowhere(m_root.filePath(QStringLiteral("missing")));
        QCOMPARE(nowhere.claim(), SingleInstance::Claim::Unguarded);
        QVERIFY(!nowhere.activateRunning(100ms));
    }

    void onlyTheActivationRequestCounts()
    {
        SingleInstance running(m_runtime);
        QCOMPARE(running.claim(), SingleInstance::Claim::Sole);
        QSignalSpy activations(&running, &SingleInstance::activationRequested);
        const auto send = [this](const QByteArray &bytes) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(QDir(m_runtime).filePath(QStringLiteral("kivo.sock")));
            if (socket->waitForConnected(1000)) {
                socket->write(bytes);
                socket->waitForBytesWritten(1000);
            }
            return socket;
        };
        // Another line, or too much without one: the running client hangs up.
        for (const QByteArray &stray : {QByteArray("hello\n"), QByteArray(200, 'a')}) {
            const auto socket = send(stray);
            QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);
        }
        // Half a request, then gone.
        send("activate")->disconnectFromServer();
        SingleInstance later(m_runtime);
        QCOMPARE(later.claim(), SingleInstance::Claim::Running);
        QVERIFY(later.activateRunning(1s));
        QTRY_COMPARE(activations.count(), 1);
        TestSupport::flushEvents();
        QCOMPARE(activations.count(), 1);
    }

    void laterStartRaisesTheWindow_data()
    {
        QTest::addColumn<bool>("minimised"); // else hidden to the tray
        QTest::newRow("hidden to the tray") << false;
        QTest::newRow("minimised") << true;
    }
    void laterStartRaisesTheWindow()
    {
        QFETCH(bool, minimised);
        QWindow window;
        window.resize(360, 560);
        if (minimised) {
            window.showMinimized();
        } else {
            window.show();
            window.hide();
        }
        SingleInstance running(m_runtime);
        QCOMPARE(running.claim(), SingleInstance::Claim::Sole);
        connect(&running, &SingleInstance::activationRequested, &window, [&window] { bringToFront(window); });

        Client later(m_home, m_runtime);
        QTRY_VERIFY_WITH_TIMEOUT(!later.running(), 5000);
        QCOMPARE(later.exitCode(), 0);
        QVERIFY2(!later.logged("starting services"), later.log().constData());
        QTRY_VERIFY(window.isVisible());
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
    }

    void killedClientIsTakenOverAndRepairsTheProxy()
    {
        // Left by a client that died connected: the one running client repairs it.
        writeProxyState(3, QStringLiteral("127.0.0.1:12343"));
        Client first(m_home, m_runtime);
        QTRY_COMPARE_WITH_TIMEOUT(proxyFlag(), 1, 10000);
        // The first client's proxy, as it would be while it is connected.
        writeProxyState(3, QStringLiteral("127.0.0.1:12343"));

        Client second(m_home, m_runtime);
        QTRY_VERIFY_WITH_TIMEOUT(!second.running(), 5000);
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY(first.logged("a later start asked for the window"));
        QVERIFY(first.running());
        // The proxy belongs to the running client: the later start left it alone.
        QCOMPARE(proxyFlag(), 3);

        // Killed outright: the lock and the socket file stay behind, and so does the proxy.
        first.killHard();
        Client next(m_home, m_runtime);
        QTRY_COMPARE_WITH_TIMEOUT(proxyFlag(), 1, 10000);
        QVERIFY(next.running());

        // The new client is the one a later start reaches.
        Client last(m_home, m_runtime);
        QTRY_VERIFY_WITH_TIMEOUT(!last.running(), 5000);
        QCOMPARE(last.exitCode(), 0);
        QTRY_VERIFY(next.logged("a later start asked for the window"));
        next.terminate();
        QCOMPARE(next.exitCode(), 0);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
