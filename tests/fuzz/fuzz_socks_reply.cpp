// The SOCKS5 server's side of the handshake, any bytes in pieces of any size, against the client
// over loopback. The client greets first, reports exactly one outcome, and reports it by the time
// the server closes; a tunnel opens only on a success reply to the request it sent, and then
// exactly the 2 + 10 handshake bytes are consumed: everything else reaches the reader, in order.
#include "fuzz_support.h"
#include "proxy/server/socks_socket.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTimer>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
const QString kHosts[] = {QStringLiteral("example.com"), QString(), QString(256, u'a'), QStringLiteral("例子.測試")};
constexpr quint16 kTargetPort = 443;
const QByteArray kGreeting("\x05\x01\x00", 3);
constexpr qsizetype kHandshakeReplies = 2 + 10;

// Runs the event loop until done(). A generous deadline: a client still waiting after it is hung.
template <class Done> void waitFor(Done done)
{
    const QDeadlineTimer deadline(10000);
    QTimer wake; // so that a silent loop still checks the deadline
    wake.start(100);
    while (!done()) {
        if (deadline.hasExpired())
            std::abort();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

QByteArray connectRequest(const QString &host)
{
    const QByteArray name = host.toUtf8();
    return QByteArray("\x05\x01\x00\x03", 4) + char(name.size()) + name + char(kTargetPort >> 8) +
           char(kTargetPort & 0xff);
}

bool isSuccessReply(const QByteArray &stream)
{
    return stream.startsWith(QByteArray("\x05\x00\x05\x00", 4)) && stream.size() >= kHandshakeReplies &&
           stream.at(5) == 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::silenceMessages();
    static QTcpServer *const server = [] {
        auto *listener = new QTcpServer;
        if (!listener->listen(QHostAddress::LocalHost, 0))
            std::abort();
        return listener;
    }();
    // The first byte sets the sizes of the server's writes: its high bits the first (the method
    // reply, normally 2 bytes), its low four bits each later one. The second byte picks the host.
    if (size < 2)
        return 0;
    const qsizetype firstPiece = 1 + (data[0] >> 4) % 4;
    const qsizetype piece = 1 + data[0] % 16;
    const QString &host = kHosts[data[1] % std::size(kHosts)];
    const QByteArray stream(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    int outcomes = 0;
    bool ready = false;
    int reads = 0;
    QByteArray relayed;  // what the reader got after the tunnel opened
    SocksSocket client;
    QObject::connect(&client, &SocksSocket::tunnelReady, [&] { ++outcomes, ready = true; });
    QObject::connect(&client, &SocksSocket::tunnelFailed, [&] { ++outcomes; });
    client.connectThrough(QHostAddress::LocalHost, server->serverPort(), host, kTargetPort);
    // Connected after the client's own handler, so it runs once the client has dealt with a read.
    QObject::connect(&client, &QTcpSocket::readyRead, [&] {
        ++reads;
        if (ready)
            relayed += client.readAll();
    });

    waitFor([&] { return server->hasPendingConnections(); });
    QByteArray received; // what the client sent to the server
    const std::unique_ptr<QTcpSocket> peer(server->nextPendingConnection());
    // Each piece leaves at once rather than waiting for the previous one's acknowledgement.
    peer->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const auto receivedAtLeast = [&](qsizetype bytes) {
        received += peer->readAll();
        return received.size() >= bytes;
    };
    waitFor([&] { return receivedAtLeast(kGreeting.size()); });
    if (received != kGreeting)
        std::abort();

    for (qsizetype sent = 0, length = firstPiece; sent < stream.size() && (!outcomes || ready);
         sent += length, length = piece) {
        peer->write(stream.mid(sent, length));
        const int before = reads;
        waitFor([&] { return reads > before || (outcomes && !ready); });
    }
    // A tunnel is open only once the whole request has been sent.
    const QByteArray request = connectRequest(host);
    if (ready)
        waitFor([&] { return receivedAtLeast(kGreeting.size() + request.size()); });
    peer->disconnectFromHost();
    waitFor([&] { return outcomes > 0 && client.state() == QAbstractSocket::UnconnectedState; });
    relayed += client.readAll();

    if (outcomes != 1)
        std::abort();
    if (ready && (!isSuccessReply(stream) || received != kGreeting + request ||
                  relayed != stream.mid(kHandshakeReplies)))
        std::abort();
    return 0;
}
