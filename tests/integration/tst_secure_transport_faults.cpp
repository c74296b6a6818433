#include "await_task.h"
#include "backend_process.h"
#include "build_config.h"
#include "dududur/cache.h"
#include "dududur/dns.h"
#include "dududur/http_client.h"
#include "dududur/secure_dio.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
enum class Fault { Garbage, CloseMidFrame, OversizedHeaders, Goaway, Http1Only };

QByteArray frame(quint8 type, quint8 flags, quint32 stream, const QByteArray &payload)
{
    QByteArray bytes;
    const auto length = quint32(payload.size());
    bytes += char(length >> 16);
    bytes += char(length >> 8);
    bytes += char(length);
    bytes += char(type);
    bytes += char(flags);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char(stream >> shift);
    return bytes + payload;
}

// HPACK integer with a 7-bit prefix.
QByteArray hpackLength(qsizetype value)
{
    if (value < 127)
        return QByteArray(1, char(value));
    QByteArray bytes(1, char(0x7f));
    value -= 127;
    while (value >= 128) {
        bytes += char((value & 0x7f) | 0x80);
        value >>= 7;
    }
    return bytes + char(value);
}

// Whether the bytes after the client preface hold a HEADERS frame (the request).
bool holdsRequest(const QByteArray &received)
{
    for (qsizetype at = 24; at + 9 <= received.size();) {
        const qsizetype length = (quint8(received[at]) << 16) | (quint8(received[at + 1]) << 8) | quint8(received[at + 2]);
        if (received[at + 3] == 0x1)
            return true;
        at += 9 + length;
    }
    return false;
}

// A TLS server with the pinned certificate that answers the first request with one fault.
class FaultyServer : public QObject
{
public:
    explicit FaultyServer(Fault fault) : m_fault(fault)
    {
        QFile cert(TestSupport::sourcePath(QStringLiteral("testing/certs/secure_self.crt")));
        QFile key(TestSupport::sourcePath(QStringLiteral("testing/certs/secure_self.key")));
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(cert.readAll()));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        if (fault != Fault::Http1Only) // an older server that takes part in no protocol negotiation
            config.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2});
        m_server.setSslConfiguration(config);
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
            while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection()))
                serve(socket);
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    int accepted() const { return m_accepted; }

private:
    void serve(QSslSocket *socket)
    {
        ++m_accepted;
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, received] {
            const bool answered = holdsRequest(*received);
            received->append(socket->readAll());
            if (answered || !holdsRequest(*received))
                return;
            const QByteArray settings = frame(0x4, 0, 0, {});
            switch (m_fault) {
            case Fault::Garbage:
            case Fault::Http1Only:
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
                break;
            case Fault::CloseMidFrame:
                socket->write(settings + frame(0x1, 0x4, 1, QByteArray(1, char(0x88))).left(6));
                socket->disconnectFromHost();
                break;
            case Fault::OversizedHeaders: {
                const QByteArray value(kBigHeaderBytes, 'x');
                QByteArray block = QByteArray(1, char(0x88)) + '\0' + hpackLength(5) + "x-big" + hpackLength(value.size()) + value;
                QByteArray frames = settings;
                for (qsizetype at = 0; at < block.size(); at += 16384) {
                    const bool last = at + 16384 >= block.size();
                    frames += frame(at == 0 ? 0x1 : 0x9, last ? 0x4 : 0, 1, block.mid(at, 16384));
                }
                socket->write(frames);
                break;
            }
            case Fault::Goaway:
                socket->write(settings + frame(0x7, 0, 0, QByteArray(8, '\0'))); // last stream 0, no error
                break;
            }
        });
    }

    static constexpr qsizetype kBigHeaderBytes = 70 * 1024; // over the client's 64 KiB limit
    Fault m_fault;
    QSslServer m_server;
    int m_accepted = 0;
};
} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(NetworkError::Kind)

// Servers that misbehave: every request fails with a network error, promptly, and the broken
// connection is not used again.
class TestSecureTransportFaults : public QObject
{
    Q_OBJECT
private slots:
    void failureDropsTheConnection_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("garbage") << Fault::Garbage;
        QTest::newRow("closed mid-frame") << Fault::CloseMidFrame;
        QTest::newRow("oversized header block") << Fault::OversizedHeaders;
        QTest::newRow("GOAWAY") << Fault::Goaway;
    }

    void failureDropsTheConnection()
    {
        QFETCH(Fault, fault);
        FaultyServer server(fault);
        Cache cache(BuildConfig::cacheAesKey);
        DNS dns(cache);
        auto client = HttpClient::create({.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(server.port()),
                                          .connectTimeout = 3s, .receiveTimeout = 4s});
        secureDio(*client, QUrl(QStringLiteral("http://secure.kivo.test/") + BackendProcess::pinnedFingerprint()), dns);

        for (int attempt = 1; attempt <= 2; ++attempt) {
            QElapsedTimer elapsed;
            elapsed.start();
            try {
                awaitTask(client->get(QStringLiteral("/api/status")));
                QFAIL("the request succeeded");
            } catch (const NetworkError &error) {
                QVERIFY2(error.kind() != NetworkError::Kind::ReceiveTimeout, qPrintable(error.message()));
            }
            QVERIFY(elapsed.elapsed() < 3000);
            QCOMPARE(server.accepted(), attempt); // the next request opened a new connection
        }
    }

    // A peer that did not agree to HTTP/2 fails in the handshake, before any frame is sent.
    void peerWithoutHttp2FailsAsTls()
    {
        FaultyServer server(Fault::Http1Only);
        Cache cache(BuildConfig::cacheAesKey);
        DNS dns(cache);
        auto client = HttpClient::create({.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(server.port()),
                                          .connectTimeout = 3s, .receiveTimeout = 4s});
        secureDio(*client, QUrl(QStringLiteral("http://secure.kivo.test/") + BackendProcess::pinnedFingerprint()), dns);
        try {
            awaitTask(client->get(QStringLiteral("/api/status")));
            QFAIL("the request succeeded");
        } catch (const NetworkError &error) {
            QCOMPARE(error.kind(), NetworkError::Kind::Tls);
        }
    }

    // A peer that accepts TCP and never starts TLS: the request ends by its connect time-out, or
    // at once when it is cancelled, and the failed attempt is not kept for the next request.
    void silentPeerWhileConnecting_data()
    {
        QTest::addColumn<int>("cancelAfterMs"); // -1: never
        QTest::addColumn<NetworkError::Kind>("kind");
        QTest::addColumn<int>("withinMs");
        QTest::newRow("connect time-out") << -1 << NetworkError::Kind::ConnectTimeout << 1500;
        QTest::newRow("cancelled while connecting") << 100 << NetworkError::Kind::Cancelled << 600;
    }

    void silentPeerWhileConnecting()
    {
        QFETCH(int, cancelAfterMs);
        QFETCH(NetworkError::Kind, kind);
        QFETCH(int, withinMs);
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        Cache cache(BuildConfig::cacheAesKey);
        DNS dns(cache);
        auto client = HttpClient::create({.baseUrl = QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()),
                                          .connectTimeout = 1s, .receiveTimeout = 4s});
        secureDio(*client, QUrl(QStringLiteral("http://secure.kivo.test/") + BackendProcess::pinnedFingerprint()), dns);

        for (int attempt = 1; attempt <= 2; ++attempt) {
            HttpRequest request;
            request.cancelToken = HttpCancelToken::create();
            if (cancelAfterMs >= 0)
                QTimer::singleShot(cancelAfterMs, request.cancelToken.get(), [token = request.cancelToken.get()] { token->cancel(); });
            QElapsedTimer elapsed;
            elapsed.start();
            try {
                awaitTask(client->get(QStringLiteral("/api/status"), request));
                QFAIL("the request succeeded");
            } catch (const NetworkError &error) {
                QCOMPARE(error.kind(), kind);
            }
            QVERIFY2(elapsed.elapsed() < withinMs, qPrintable(QString::number(elapsed.elapsed())));
        }
        QTRY_VERIFY(silent.hasPendingConnections());
        int accepted = 0;
        while (QTcpSocket *socket = silent.nextPendingConnection()) {
            ++accepted;
            socket->deleteLater();
        }
        QCOMPARE(accepted, cancelAfterMs >= 0 ? 1 : 2); // the cancelled request left the attempt to go on
    }
};

QTEST_GUILESS_MAIN(TestSecureTransportFaults)
#include "tst_secure_transport_faults.moc"
