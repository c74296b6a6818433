// The local HTTP/HTTPS proxy against a fake SOCKS5 upstream on loopback.
#include "fake_socks_server.h"
#include "proxy/server/proxy_handler.h"
#include "proxy/server/proxy_server.h"
#include "proxy/server/server_error.h"
#include "proxy/server/upstream_health.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {
const QByteArray kEstablished("HTTP/1.1 200 Connection Established\r\nConnection: close\r\n\r\n");

// A local program talking to the proxy; collects what it receives.
struct Client
{
    QTcpSocket socket;
    QByteArray received;
    bool closed = false;

    explicit Client(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(2000);
    }
};

FakeSocksServer::Session *waitForTunnel(FakeSocksServer &upstream)
{
    if (!QTest::qWaitFor([&] { return !upstream.sessions().isEmpty() && upstream.sessions().first()->tunnelOpen; }, 3000))
        return nullptr;
    return upstream.sessions().first();
}
}

class TstProxyServer : public QObject
{
    Q_OBJECT
    std::unique_ptr<FakeSocksServer> upstream;
    std::unique_ptr<ProxyServer> proxy;

    void startProxy(FakeSocksServer::Mode mode = FakeSocksServer::Mode::handshake)
    {
        upstream = std::make_unique<FakeSocksServer>(mode);
        proxy = std::make_unique<ProxyServer>(0, QHostAddress(QHostAddress::LocalHost), upstream->port());
        proxy->start();
    }

    // Opens a CONNECT tunnel through the proxy and returns the upstream's side of it.
    FakeSocksServer::Session *openTunnel(Client &client)
    {
        client.socket.write("CONNECT example.com:443 HTTP/1.1\r\nHost: example.com:443\r\n\r\n");
        if (!QTest::qWaitFor([&] { return client.received == kEstablished; }, 3000))
            return nullptr;
        client.received.clear();
        return waitForTunnel(*upstream);
    }

private slots:
    void cleanup()
    {
        proxy.reset();
        upstream.reset();
        QTRY_COMPARE(ProxyHandler::liveCount(), 0);
    }

    void listensOnLoopbackOnly()
    {
        startProxy();
        QCOMPARE(proxy->address(), QHostAddress(QHostAddress::LocalHost));
        QVERIFY(proxy->isListening());
        QVERIFY(proxy->port() != 0);
    }

    void bindFailureIsThrown()
    {
        QTcpServer taken;
        QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
        ProxyServer server(taken.serverPort(), QHostAddress(QHostAddress::LocalHost), 1);
        QVERIFY_THROWS_EXCEPTION(ServerStartError, server.start());
        QVERIFY(!server.isListening());
    }

    void socksClientRelayedByteForByte()
    {
        startProxy(FakeSocksServer::Mode::raw);
        Client client(proxy->port());
        client.socket.write(QByteArray("\x05\x01\x00", 3));
        QVERIFY(waitForTunnel(*upstream));
        FakeSocksServer::Session *session = upstream->sessions().first();
        QTRY_COMPARE(session->received, QByteArray("\x05\x01\x00", 3));
        session->socket->write(QByteArray("\x05\x00", 2));
        QTRY_COMPARE(client.received, QByteArray("\x05\x00", 2));
        const QByteArray request("\x05\x01\x00\x03\x01h\x00\x50", 8);
        client.socket.write(request);
        QTRY_COMPARE(session->received, QByteArray("\x05\x01\x00", 3) + request);
    }

    void unservableRequestDropped_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("socks5 offering methods 0, 1, 2") << QByteArray("\x05\x03\x00\x01\x02", 5);
        QTest::newRow("unknown protocol") << QByteArray("HELLO\r\n\r\n");
        QTest::newRow("bracketed ipv6 connect target") << QByteArray("CONNECT [::1]:443 HTTP/1.1\r\n\r\n");
        QTest::newRow("connect without port") << QByteArray("CONNECT example.com HTTP/1.1\r\n\r\n");
        QTest::newRow("request without absolute uri") << QByteArray("GET /index.html HTTP/1.1\r\n\r\n");
        QTest::newRow("binary") << QByteArray("\x00\xff\x13\x37", 4);
    }
    void unservableRequestDropped()
    {
        QFETCH(QByteArray, request);
        startProxy();
        Client client(proxy->port());
        client.socket.write(request);
        QTRY_VERIFY(client.closed);
        QVERIFY(client.received.isEmpty());
        QVERIFY(upstream->sessions().isEmpty());
    }

    void connectAnsweredOnlyAfterBlankLine()
    {
        startProxy();
        Client client(proxy->port());
        client.socket.write("CONNECT example.com:443 HTTP/1.1\r\n");
        FakeSocksServer::Session *session = waitForTunnel(*upstream);
        QVERIFY(session);
        QCOMPARE(session->host, QStringLiteral("example.com"));
        QCOMPARE(session->port, quint16(443));
        QTest::qWait(50);
        QVERIFY(client.received.isEmpty());
        client.socket.write("Host: example.com:443\r\n\r\n");
        QTRY_COMPARE(client.received, kEstablished);
        client.socket.write("client hello");
        session->socket->write("server hello");
        QTRY_COMPARE(session->received, QByteArray("client hello")); // the CONNECT header stays local
        QTRY_COMPARE(client.received, kEstablished + "server hello");
    }

    // A request the upstream cannot carry is answered 502 where the client can still hear it,
    // and counts as a failure through the node; SOCKS5 clients are dropped and not counted.
    void failedUpstreamAnswered_data()
    {
        QTest::addColumn<bool>("upstreamListens"); // false: nothing on the SOCKS port
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("replyStart"); // empty: dropped without a word
        QTest::addColumn<bool>("withPage");
        QTest::addColumn<int>("failures");
        const QByteArray get("GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n");
        const QByteArray head("HEAD http://h/ HTTP/1.1\r\nHost: h\r\n\r\n");
        const QByteArray connect("CONNECT h:443 HTTP/1.1\r\n\r\n");
        const QByteArray page("HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/plain; charset=utf-8\r\n");
        const QByteArray statusLine("HTTP/1.1 502 Bad Gateway\r\n\r\n");
        QTest::newRow("no socks server, get") << false << get << page << true << 1;
        QTest::newRow("no socks server, head") << false << head << page << false << 1;
        QTest::newRow("no socks server, connect") << false << connect << statusLine << false << 1;
        QTest::newRow("no socks server, socks5") << false << QByteArray("\x05\x01\x00", 3) << QByteArray() << false << 0;
        QTest::newRow("node closes unanswered, get") << true << get << page << true << 1;
        QTest::newRow("node closes unanswered, head") << true << head << page << false << 1;
        // The tunnel was already confirmed: its bytes are the client's protocol, not HTTP.
        QTest::newRow("node closes unanswered, connect") << true << connect << kEstablished << false << 1;
    }
    void failedUpstreamAnswered()
    {
        QFETCH(bool, upstreamListens);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, replyStart);
        QFETCH(bool, withPage);
        QFETCH(int, failures);
        startProxy();
        if (!upstreamListens) {
            const quint16 port = upstream->port();
            upstream.reset();
            proxy = std::make_unique<ProxyServer>(0, QHostAddress(QHostAddress::LocalHost), port);
            proxy->start();
        }
        Client client(proxy->port());
        client.socket.write(request);
        if (upstreamListens) {
            FakeSocksServer::Session *session = waitForTunnel(*upstream);
            QVERIFY(session);
            if (request.startsWith("CONNECT")) {
                QTRY_COMPARE(client.received, kEstablished);
                client.socket.write("client hello");
            }
            QTRY_VERIFY(!session->received.isEmpty());
            session->socket->disconnectFromHost(); // as ss-local does when the node does not answer
        }
        QTRY_VERIFY(client.closed);
        QVERIFY2(client.received.startsWith(replyStart), client.received.constData());
        if (replyStart.isEmpty())
            QVERIFY(client.received.isEmpty());
        const qsizetype headerEnd = client.received.indexOf("\r\n\r\n") + 4;
        const QByteArray body = client.received.mid(headerEnd);
        QCOMPARE(!body.isEmpty(), withPage);
        if (withPage) {
            QVERIFY(client.received.contains("Content-Length: " + QByteArray::number(body.size()) + "\r\n"));
            QVERIFY(QString::fromUtf8(body).contains(QStringLiteral("線路")));
        }
        QCOMPARE(proxy->health().failuresInARow(), failures);
    }

    // Failures through the node in a row raise silent() once; an answer starts the count again.
    void consecutiveFailuresMakeTheNodeSilent()
    {
        startProxy();
        QSignalSpy silent(&proxy->health(), &UpstreamHealth::silent);
        const auto request = [this](bool answered) {
            const qsizetype before = upstream->sessions().size();
            Client client(proxy->port());
            client.socket.write("GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n");
            QTRY_VERIFY(upstream->sessions().size() > before && upstream->sessions().last()->tunnelOpen);
            FakeSocksServer::Session *session = upstream->sessions().last();
            QTRY_VERIFY(!session->received.isEmpty());
            if (answered)
                session->socket->write("HTTP/1.1 204 No Content\r\n\r\n");
            session->socket->disconnectFromHost();
            QTRY_VERIFY(client.closed);
        };
        for (int i = 1; i < UpstreamHealth::kSilentAfter; ++i)
            request(false);
        request(true);
        QCOMPARE(proxy->health().failuresInARow(), 0);
        for (int i = 1; i < UpstreamHealth::kSilentAfter; ++i)
            request(false);
        QCOMPARE(silent.size(), 0);
        request(false);
        QCOMPARE(silent.size(), 1);
        request(false);
        QCOMPARE(silent.size(), 1);
    }

    // A client whose request header has not arrived whole in time is dropped; a tunnel that
    // relays, or waits idle after its request, is never cut.
    void incompleteRequestTimesOut_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("nothing") << QByteArray() << true;
        QTest::newRow("half a plain request") << QByteArray("GET http://h/ HTTP/1.1\r\nHost: h\r\n") << true;
        QTest::newRow("half a connect request") << QByteArray("CONNECT h:443 HTTP/1.1\r\n") << true;
        QTest::newRow("whole connect request") << QByteArray("CONNECT h:443 HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("whole plain request") << QByteArray("GET http://h/ HTTP/1.1\r\n\r\n") << false;
        QTest::newRow("socks5 greeting") << QByteArray("\x05\x01\x00", 3) << false;
    }
    void incompleteRequestTimesOut()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, dropped);
        startProxy(sent.startsWith('\x05') ? FakeSocksServer::Mode::raw : FakeSocksServer::Mode::handshake);
        proxy->setHeaderTimeout(std::chrono::milliseconds(150));
        Client client(proxy->port());
        client.socket.write(sent);
        if (dropped) {
            QTRY_VERIFY(client.closed);
            QCOMPARE(client.received, QByteArray());
            return;
        }
        QTest::qWait(450); // nothing to wait for: the deadline passes three times over
        QVERIFY(!client.closed);
        FakeSocksServer::Session *session = waitForTunnel(*upstream);
        QVERIFY(session);
        session->socket->write("still relaying");
        QTRY_VERIFY(client.received.endsWith("still relaying"));
    }

    void httpRequestRewritten_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("upstreamBytes");
        QTest::newRow("proxy-connection keep-alive")
            << QByteArray("GET http://h/p?q=1 HTTP/1.1\r\nHost: h\r\nProxy-Connection: keep-alive\r\n\r\n")
            << QByteArray("GET /p?q=1 HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        QTest::newRow("no connection header")
            << QByteArray("GET http://h/ HTTP/1.1\r\nHost: h\r\n\r\n")
            << QByteArray("GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        QTest::newRow("post body in the same chunk")
            << QByteArray("POST http://h/form HTTP/1.1\r\nHost: h\r\nContent-Length: 7\r\n\r\na=1&b=2")
            << QByteArray("POST /form HTTP/1.1\r\nHost: h\r\nContent-Length: 7\r\nConnection: close\r\n\r\na=1&b=2");
        QTest::newRow("binary post body")
            << QByteArray("POST http://h/up HTTP/1.1\r\nContent-Length: 3\r\n\r\n") + QByteArray("\xff\x00\xfe", 3)
            << QByteArray("POST /up HTTP/1.1\r\nContent-Length: 3\r\nConnection: close\r\n\r\n")
                   + QByteArray("\xff\x00\xfe", 3);
    }
    void httpRequestRewritten()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, upstreamBytes);
        startProxy();
        Client client(proxy->port());
        client.socket.write(request);
        FakeSocksServer::Session *session = waitForTunnel(*upstream);
        QVERIFY(session);
        QCOMPARE(session->host, QStringLiteral("h"));
        QCOMPARE(session->port, quint16(80));
        QTRY_COMPARE(session->received, upstreamBytes);
        session->socket->write("HTTP/1.1 204 No Content\r\n\r\n");
        session->socket->disconnectFromHost();
        QTRY_VERIFY(client.closed);
        QCOMPARE(client.received, QByteArray("HTTP/1.1 204 No Content\r\n\r\n"));
    }

    void bytesSentDuringHandshakeKeepTheirOrder_data()
    {
        QTest::addColumn<QByteArray>("firstChunk");
        QTest::addColumn<QByteArray>("upstreamHead");
        QTest::addColumn<QByteArray>("clientReply");
        QTest::newRow("http") << QByteArray("POST http://h/ HTTP/1.1\r\nContent-Length: 10\r\n\r\n")
                              << QByteArray("POST / HTTP/1.1\r\nContent-Length: 10\r\nConnection: close\r\n\r\n")
                              << QByteArray();
        QTest::newRow("connect") << QByteArray("CONNECT h:443 HTTP/1.1\r\n\r\n") << QByteArray() << kEstablished;
    }
    void bytesSentDuringHandshakeKeepTheirOrder()
    {
        QFETCH(QByteArray, firstChunk);
        QFETCH(QByteArray, upstreamHead);
        QFETCH(QByteArray, clientReply);
        startProxy();
        upstream->setReplyDelay(300);
        Client client(proxy->port());
        client.socket.write(firstChunk);
        QTRY_COMPARE(upstream->sessions().size(), 1);
        QTest::qWait(30);
        client.socket.write("01234");
        QTest::qWait(30);
        client.socket.write("56789");
        QVERIFY(!upstream->sessions().first()->tunnelOpen || upstream->sessions().first()->received.isEmpty());
        FakeSocksServer::Session *session = waitForTunnel(*upstream);
        QVERIFY(session);
        QTRY_COMPARE(session->received, upstreamHead + "0123456789");
        QTRY_COMPARE(client.received, clientReply);
    }

    void oversizedHeaderDropped_data()
    {
        QTest::addColumn<QByteArray>("requestLine");
        QTest::newRow("http") << QByteArray("GET http://h/ HTTP/1.1\r\n");
        QTest::newRow("connect") << QByteArray("CONNECT h:443 HTTP/1.1\r\n");
    }
    void oversizedHeaderDropped()
    {
        QFETCH(QByteArray, requestLine);
        startProxy();
        Client client(proxy->port());
        client.socket.write(requestLine);
        const QByteArray line = "X-Filler: " + QByteArray(1000, 'f') + "\r\n";
        for (int i = 0; i < 70 && !client.closed; ++i) {
            client.socket.write(line);
            QTest::qWait(1);
        }
        QTRY_VERIFY(client.closed);
        QVERIFY(client.received.isEmpty());
        if (!upstream->sessions().isEmpty())
            QVERIFY(upstream->sessions().first()->received.isEmpty());
    }

    void acceptedConnectionsSurviveStop()
    {
        startProxy();
        Client client(proxy->port());
        FakeSocksServer::Session *session = openTunnel(client);
        QVERIFY(session);
        const quint16 port = proxy->port();
        proxy->stop();
        proxy.reset();
        client.socket.write("still");
        session->socket->write("here");
        QTRY_COMPARE(session->received, QByteArray("still"));
        QTRY_COMPARE(client.received, QByteArray("here"));
        Client late(port);
        QTRY_VERIFY(late.closed || late.socket.state() == QAbstractSocket::UnconnectedState);
    }

    void connectionEndsWhenEitherSideCloses_data()
    {
        QTest::addColumn<bool>("clientCloses");
        QTest::newRow("client closes") << true;
        QTest::newRow("upstream closes") << false;
    }
    void connectionEndsWhenEitherSideCloses()
    {
        QFETCH(bool, clientCloses);
        startProxy();
        Client client(proxy->port());
        FakeSocksServer::Session *session = openTunnel(client);
        QVERIFY(session);
        QCOMPARE(ProxyHandler::liveCount(), 1);
        if (clientCloses) {
            client.socket.write("last words");
            client.socket.disconnectFromHost();
            QTRY_COMPARE(session->received, QByteArray("last words"));
            QTRY_COMPARE(session->socket->state(), QAbstractSocket::UnconnectedState); // half-close reached it
        } else {
            session->socket->write("goodbye");
            session->socket->disconnectFromHost();
            QTRY_VERIFY(client.closed);
            QCOMPARE(client.received, QByteArray("goodbye"));
        }
        QTRY_COMPARE(ProxyHandler::liveCount(), 0);
    }

    // A side that does not read must stop the proxy reading the other side: the sender
    // then keeps most of a large write queued, instead of the proxy holding it in memory.
    void slowReaderHoldsBackTheSender_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("client to upstream") << true;
        QTest::newRow("upstream to client") << false;
    }
    void slowReaderHoldsBackTheSender()
    {
        QFETCH(bool, upload);
        constexpr qint64 total = 40 * 1024 * 1024;
        startProxy();
        Client client(proxy->port());
        FakeSocksServer::Session *session = openTunnel(client);
        QVERIFY(session);
        QTcpSocket *sender = upload ? &client.socket : session->socket;
        QByteArray payload(total, Qt::Uninitialized);
        for (qint64 i = 0; i < total; ++i)
            payload[i] = char((i * 31 + i / 4093) & 0xff);
        if (upload) {
            upstream->setReading(false);
        } else {
            QObject::disconnect(&client.socket, &QTcpSocket::readyRead, nullptr, nullptr);
            client.socket.setReadBufferSize(1);
        }
        sender->write(payload);
        QTest::qWait(700);
        // Loopback kernel buffers of both hops hold about 9 MiB here; a proxy that read
        // whatever arrived would have taken all of it.
        QVERIFY2(sender->bytesToWrite() > total / 2, qPrintable(QString::number(sender->bytesToWrite())));

        if (upload) {
            upstream->setReading(true);
            QTRY_COMPARE_WITH_TIMEOUT(session->received.size(), total, 20000);
            QVERIFY(session->received == payload);
        } else {
            client.socket.setReadBufferSize(0);
            QObject::connect(&client.socket, &QTcpSocket::readyRead, this,
                             [&client] { client.received += client.socket.readAll(); });
            client.received += client.socket.readAll();
            QTRY_COMPARE_WITH_TIMEOUT(client.received.size(), total, 20000);
            QVERIFY(client.received == payload);
        }
    }
};

QTEST_GUILESS_MAIN(TstProxyServer)
#include "tst_proxy_server.moc"
