#include "app/ping_text_state.h"
#include "app/service_registry.h"
#include "await_task.h"
#include "util/network_error.h"
#include "http_test_server.h"
#include "services/ping_service.h"
#include "util/net.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <limits>

using namespace std::chrono_literals;

namespace {
// A node's echo responder on loopback: answers "ping" with "pong" after a delay.
class EchoServer : public QObject
{
public:
    enum class Reply { PongThenClose, PongKeepOpen, CloseWithoutPong };

    int delayMs = 0;
    Reply reply = Reply::PongThenClose;
    int connections = 0;
    QList<QHostAddress> peers;

    EchoServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                peers << socket->peerAddress();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (socket->readAll() != "ping")
                        return;
                    QTimer::singleShot(delayMs, Qt::PreciseTimer, socket, [this, socket] {
                        if (reply != Reply::CloseWithoutPong)
                            socket->write("pong");
                        if (reply != Reply::PongKeepOpen)
                            socket->disconnectFromHost();
                    });
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// A clock the test moves by hand.
struct ManualClock
{
    std::shared_ptr<qint64> now = std::make_shared<qint64>(0);
    PingService::Clock clock() const
    {
        return [now = now] { return *now; };
    }
    void advanceSeconds(double seconds) { *now += qint64(seconds * 1000); }
};

// The latencies a round trip between fastestMs and slowestMs can report, whatever the random
// lowering. A busy machine stretches the round trip, so the test bounds it by its own stopwatch
// instead of a fixed margin.
bool latencyFits(int latency, qint64 fastestMs, qint64 slowestMs)
{
    int lowest = std::numeric_limits<int>::max(), highest = 0;
    for (qint64 roundTrip = fastestMs; roundTrip <= slowestMs; ++roundTrip) {
        lowest = std::min(lowest, Net::reportedLatency(roundTrip, 9));
        highest = std::max(highest, Net::reportedLatency(roundTrip, 0));
    }
    return latency >= lowest && latency <= highest;
}
} // namespace

class TestPing : public QObject
{
    Q_OBJECT

private slots:
    void reportedLatency_data()
    {
        QTest::addColumn<qint64>("roundTrip");
        QTest::addColumn<int>("jitter");
        QTest::addColumn<int>("latency");
        QTest::newRow("60 ms: half") << qint64(60) << 9 << 30;
        QTest::newRow("81 ms: 40 is not lowered") << qint64(81) << 9 << 40;
        QTest::newRow("82 ms, least lowering") << qint64(82) << 0 << 31;
        QTest::newRow("82 ms, most lowering") << qint64(82) << 9 << 22;
        QTest::newRow("200 ms, least") << qint64(200) << 0 << 90;
        QTest::newRow("200 ms, most") << qint64(200) << 9 << 81;
        QTest::newRow("1 ms") << qint64(1) << 5 << 0;
    }
    void reportedLatency()
    {
        QFETCH(qint64, roundTrip);
        QFETCH(int, jitter);
        QTEST(Net::reportedLatency(roundTrip, jitter), "latency");
    }

    void pingMeasuresTheEcho_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("60 ms round trip") << 60;
        QTest::newRow("200 ms round trip") << 200;
    }
    void pingMeasuresTheEcho()
    {
        QFETCH(int, delayMs);
        EchoServer echo;
        echo.delayMs = delayMs;
        for (int round = 0; round < 5; ++round) { // the lowering is random
            QElapsedTimer clock;
            clock.start();
            const int latency = awaitTask(Net::ping(QStringLiteral("127.0.0.1"), echo.port(), 2s));
            const qint64 took = clock.elapsed();
            QVERIFY2(latencyFits(latency, delayMs, took),
                     qPrintable(QStringLiteral("%1 ms for a %2 ms echo in %3 ms").arg(latency).arg(delayMs).arg(took)));
        }
    }

    void pingWithoutAnAnswer_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("reply");
        QTest::newRow("refused") << true << 0;
        QTest::newRow("closed without pong") << false << int(EchoServer::Reply::CloseWithoutPong);
    }
    void pingWithoutAnAnswer()
    {
        QFETCH(bool, refused);
        QFETCH(int, reply);
        EchoServer echo;
        echo.reply = EchoServer::Reply(reply);
        const quint16 port = refused ? HttpTestServer::closedPort() : echo.port();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(awaitTask(Net::ping(QStringLiteral("127.0.0.1"), port, 2s)), -1);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void serverKeepingTheConnectionOpenEndsAtTheReplyLimit()
    {
        EchoServer echo;
        echo.delayMs = 60;
        echo.reply = EchoServer::Reply::PongKeepOpen;
        QElapsedTimer clock;
        clock.start();
        const int latency = awaitTask(Net::ping(QStringLiteral("127.0.0.1"), echo.port(), 2s, {}, 300ms));
        // Qt's coarse timers may fire a few per cent early.
        QVERIFY2(clock.elapsed() >= 280 && clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(latencyFits(latency, 60, clock.elapsed()), qPrintable(QString::number(latency)));
    }

    void sourceAddressIsUsed()
    {
        EchoServer echo;
        PingService service;
        service.setSourceAddress(QStringLiteral("127.0.0.2"));
        QVERIFY(awaitTask(service.ping(QStringLiteral("127.0.0.1"), echo.port())) > 0);
        service.setSourceAddress({});
        QVERIFY(awaitTask(service.ping(QStringLiteral("127.0.0.1"), echo.port() /* kept */)) > 0);
        QCOMPARE(echo.peers, QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.2"))});
    }

    void unusableSourceAddressIsPassedOn()
    {
        EchoServer echo;
        QVERIFY_THROWS_EXCEPTION(NetworkError,
                                 awaitTask(Net::ping(QStringLiteral("127.0.0.1"), echo.port(), 2s, "192.0.2.77")));
        QCOMPARE(echo.connections, 0);
    }

    void resultsAreKeptForAShortTime()
    {
        EchoServer echo;
        ManualClock time;
        PingService service(time.clock());
        const QString host = QStringLiteral("127.0.0.1");
        QCOMPARE(service.get(host, echo.port()), 0);

        // An instant echo measures 0 ms, which is kept as 1 (0 means no value).
        QCOMPARE(awaitTask(service.ping(host, echo.port())), 1);
        time.advanceSeconds(9.9);
        QCOMPARE(awaitTask(service.ping(host, echo.port())), 1);
        QCOMPARE(echo.connections, 1);
        time.advanceSeconds(0.1);
        awaitTask(service.ping(host, echo.port()));
        QCOMPARE(echo.connections, 2);

        time.advanceSeconds(59.9);
        QCOMPARE(service.get(host, echo.port()), 1);
        time.advanceSeconds(0.1);
        QCOMPARE(service.get(host, echo.port()), 0);
        QCOMPARE(service.get(host, echo.port() + 1), 0); // another node
    }

    void noAnswerIsKeptToo()
    {
        PingService service;
        const quint16 port = HttpTestServer::closedPort();
        QCOMPARE(awaitTask(service.ping(QStringLiteral("127.0.0.1"), port)), -1);
        QCOMPARE(service.get(QStringLiteral("127.0.0.1"), port), -1);
    }

    void textAndColour_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        const QColor green(0xFF4CAF50), orange(0xFFFF9800), red(0xFFF44336);
        QTest::newRow("no answer") << -1 << " 超時" << red;
        QTest::newRow("no value") << 0 << "" << QColor(Qt::transparent);
        QTest::newRow("30") << 30 << " 30 ms" << green;
        QTest::newRow("299") << 299 << " 299 ms" << green;
        QTest::newRow("300") << 300 << " 300 ms" << orange;
        QTest::newRow("599") << 599 << " 599 ms" << orange;
        QTest::newRow("600") << 600 << " 600 ms" << red;
    }
    void textAndColour()
    {
        QFETCH(int, delay);
        QTEST(PingTextState::textFor(delay), "text");
        QTEST(PingTextState::colorFor(delay), "color");
    }

    void refusingNodeShowsTimeoutWithinTheConnectLimit()
    {
        PingService service;
        PingTextState view(&service);
        view.setAddress(QStringLiteral("127.0.0.1"));
        view.setPort(HttpTestServer::closedPort());
        QElapsedTimer clock;
        clock.start();
        view.start();
        QTRY_COMPARE_WITH_TIMEOUT(view.delay(), -1, 2000);
        QCOMPARE(view.text(), QStringLiteral(" 超時"));
    }

    void viewShowsKeptValueThenRefreshes()
    {
        EchoServer echo;
        echo.delayMs = 20;
        ManualClock time;
        PingService service(time.clock());
        const int kept = awaitTask(service.ping(QStringLiteral("127.0.0.1"), echo.port()));
        QVERIFY(kept >= 10 && kept < 81);
        echo.delayMs = 200; // a fresh measurement reads at least 81, so it cannot be the kept one

        PingTextState view(&service);
        view.setRefreshInterval(50);
        view.setAddress(QStringLiteral("127.0.0.1"));
        view.setPort(echo.port());
        QCOMPARE(view.delay(), kept); // shown at once
        view.start();
        QTest::qWait(200); // several rounds, all within the reuse time
        QCOMPARE(echo.connections, 1);
        time.advanceSeconds(10);
        QTRY_VERIFY(view.delay() >= 81);
        QCOMPARE(echo.connections, 2);
    }

    void nodeWithoutPortIsNeverMeasured()
    {
        EchoServer echo;
        PingService service;
        PingTextState view(&service);
        view.setRefreshInterval(20);
        view.setAddress(QStringLiteral("127.0.0.1"));
        view.start();
        QTest::qWait(100);
        QCOMPARE(echo.connections, 0);
        QCOMPARE(view.delay(), 0);
    }

    void viewGoneDuringMeasurementIsLeftAlone()
    {
        EchoServer echo;
        echo.delayMs = 100;
        PingService service;
        auto *view = new PingTextState(&service);
        view->setAddress(QStringLiteral("127.0.0.1"));
        view->setPort(echo.port());
        view->start();
        QTRY_COMPARE(echo.connections, 1);
        delete view;
        QTest::qWait(300);
        QVERIFY(service.get(QStringLiteral("127.0.0.1"), echo.port()) > 0); // measured, kept
        QCOMPARE(echo.connections, 1);
    }

    void viewGivenAnotherNodeShowsItsKeptValue()
    {
        EchoServer first, second;
        second.delayMs = 60;
        PingService service;
        awaitTask(service.ping(QStringLiteral("127.0.0.1"), second.port()));
        PingTextState view(&service);
        view.setAddress(QStringLiteral("127.0.0.1"));
        view.setPort(first.port());
        QCOMPARE(view.delay(), 0);
        view.setPort(second.port());
        QCOMPARE(view.delay(), service.get(QStringLiteral("127.0.0.1"), second.port()));
        QVERIFY(view.delay() > 0);
    }
};

QTEST_GUILESS_MAIN(TestPing)
#include "tst_ping.moc"
