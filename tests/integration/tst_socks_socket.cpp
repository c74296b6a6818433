// SOCKS5 client handshake against a scripted server on loopback.
#include "proxy/server/socks_socket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {
const QByteArray kSuccess("\x05\x00\x00\x01\x7f\x00\x00\x01\x1f\x90", 10);
const QByteArray kCloseMarker("<close>");

// Answers the greeting with `authReply` and the CONNECT request with `connectReply`, each a
// list of pieces written 20 ms apart; the piece "<close>" closes the connection instead.
class ScriptedServer : public QObject
{
public:
    QByteArrayList authReply;
    QByteArrayList connectReply;
    QByteArray received;
    QTcpServer server;

    ScriptedServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const bool greeting = received.isEmpty();
                received += socket->readAll();
                play(socket, greeting ? authReply : connectReply);
            });
        });
    }

private:
    void play(QTcpSocket *socket, QByteArrayList pieces)
    {
        if (pieces.isEmpty())
            return;
        const QByteArray piece = pieces.takeFirst();
        if (piece == kCloseMarker) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(piece);
        if (!pieces.isEmpty())
            QTimer::singleShot(20, socket, [this, socket, pieces] { play(socket, pieces); });
    }
};

struct Outcome
{
    bool ready = false;
    QString failure;
};

Outcome runHandshake(SocksSocket &socket, quint16 serverPort, const QString &host = QStringLiteral("example.com"))
{
    QSignalSpy ready(&socket, &SocksSocket::tunnelReady);
    QSignalSpy failed(&socket, &SocksSocket::tunnelFailed);
    socket.connectThrough(QHostAddress::LocalHost, serverPort, host, 443);
    if (!QTest::qWaitFor([&] { return ready.count() + failed.count() > 0; }, 3000))
        return {false, QStringLiteral("<no outcome>")};
    return {ready.count() == 1, failed.isEmpty() ? QString() : failed.first().first().toString()};
}
}

class TstSocksSocket : public QObject
{
    Q_OBJECT
private slots:
    void handshake_data()
    {
        QTest::addColumn<QByteArrayList>("authReply");
        QTest::addColumn<QByteArrayList>("connectReply");
        QTest::addColumn<QString>("failure"); // empty: the tunnel opens
        const QByteArray noAuth("\x05\x00", 2);
        QTest::newRow("success") << QByteArrayList {noAuth} << QByteArrayList {kSuccess} << QString();
        QTest::newRow("auth reply in two reads")
            << QByteArrayList {"\x05", QByteArray(1, '\0')} << QByteArrayList {kSuccess} << QString();
        QTest::newRow("connect reply in two reads")
            << QByteArrayList {noAuth} << QByteArrayList {kSuccess.left(3), kSuccess.mid(3)} << QString();
        QTest::newRow("no acceptable method") << QByteArrayList {"\x05\xff"} << QByteArrayList {}
                                              << QStringLiteral("No auth methods acceptable");
        QTest::newRow("auth version 4") << QByteArrayList {QByteArray("\x04\x00", 2)} << QByteArrayList {}
                                        << QStringLiteral("Invalid protocol version");
        QTest::newRow("auth reply too long") << QByteArrayList {QByteArray("\x05\x00\x00", 3)} << QByteArrayList {}
                                             << QStringLiteral("Invalid protocol");
        QTest::newRow("reply code 5") << QByteArrayList {noAuth}
                                      << QByteArrayList {QByteArray("\x05\x05\x00\x01\0\0\0\0\0\0", 10)}
                                      << QStringLiteral("Connect failed. reply = 5");
        QTest::newRow("reply version 4") << QByteArrayList {noAuth}
                                         << QByteArrayList {QByteArray("\x04\x00\x00\x01\0\0\0\0\0\0", 10)}
                                         << QStringLiteral("Invalid protocol version");
        QTest::newRow("bound address as name") << QByteArrayList {noAuth}
                                               << QByteArrayList {QByteArray("\x05\x00\x00\x03\x01h\0\x50", 8)}
                                               << QStringLiteral("Unsupported protocol");
        QTest::newRow("bound address type 2") << QByteArrayList {noAuth}
                                              << QByteArrayList {QByteArray("\x05\x00\x00\x02\0\0\0\0\0\0", 10)}
                                              << QStringLiteral("Unsupported address type. type = 2");
        QTest::newRow("closed before auth reply") << QByteArrayList {kCloseMarker} << QByteArrayList {}
                                                  << QStringLiteral("*");
        QTest::newRow("closed inside connect reply")
            << QByteArrayList {noAuth} << QByteArrayList {kSuccess.left(5), kCloseMarker} << QStringLiteral("*");
    }
    void handshake()
    {
        QFETCH(QByteArrayList, authReply);
        QFETCH(QByteArrayList, connectReply);
        QFETCH(QString, failure);
        ScriptedServer server;
        server.authReply = authReply;
        server.connectReply = connectReply;
        SocksSocket socket;
        const Outcome outcome = runHandshake(socket, server.server.serverPort());
        if (failure.isEmpty()) {
            QVERIFY2(outcome.ready, qPrintable(outcome.failure));
            QCOMPARE(socket.handshakeState(), SocksSocket::HandshakeState::connected);
        } else if (failure == QLatin1String("*")) {
            QVERIFY(!outcome.ready);
            QVERIFY(!outcome.failure.isEmpty());
            QVERIFY(outcome.failure != QLatin1String("<no outcome>"));
        } else {
            QCOMPARE(outcome.failure, failure);
        }
    }

    void refusedConnectionFails()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        SocksSocket socket;
        const Outcome outcome = runHandshake(socket, port);
        QVERIFY(!outcome.ready);
        QVERIFY(!outcome.failure.isEmpty());
    }

    void requestCarriesHostAsName_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("253-byte name") << QString(253, QLatin1Char('a'));
        QTest::newRow("ipv4 text") << QStringLiteral("10.0.0.1");
        QTest::newRow("non-ascii name") << QStringLiteral("例子.測試");
    }
    void requestCarriesHostAsName()
    {
        QFETCH(QString, host);
        ScriptedServer server;
        server.authReply = {QByteArray("\x05\x00", 2)};
        server.connectReply = {kSuccess};
        SocksSocket socket;
        QVERIFY(runHandshake(socket, server.server.serverPort(), host).ready);
        const QByteArray name = host.toUtf8();
        QByteArray expected("\x05\x01\x00\x05\x01\x00\x03", 7);
        expected += char(name.size()) + name + QByteArray("\x01\xbb", 2);
        QCOMPARE(server.received, expected);
    }

    void overlongHostFails()
    {
        ScriptedServer server;
        server.authReply = {QByteArray("\x05\x00", 2)};
        SocksSocket socket;
        QVERIFY(!runHandshake(socket, server.server.serverPort(), QString(256, QLatin1Char('a'))).ready);
    }

    // Bytes the server sends right behind its reply are tunnel data, not part of the reply.
    void bytesAfterReplyReachTheReader()
    {
        ScriptedServer server;
        server.authReply = {QByteArray("\x05\x00", 2)};
        server.connectReply = {kSuccess + "banner", " and more"};
        SocksSocket socket;
        QByteArray read;
        connect(&socket, &SocksSocket::tunnelReady, this, [&] {
            connect(&socket, &QTcpSocket::readyRead, this, [&] { read += socket.readAll(); });
        });
        QVERIFY(runHandshake(socket, server.server.serverPort()).ready);
        QTRY_COMPARE(read, QByteArray("banner and more"));
    }
};

QTEST_GUILESS_MAIN(TstSocksSocket)
#include "tst_socks_socket.moc"
