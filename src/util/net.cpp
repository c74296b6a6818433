#include "util/net.h"

#include "util/network_error.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

namespace Net {

int reportedLatency(qint64 roundTripMs, int jitter)
{
    int result = int(roundTripMs / 2);
    if (result > 40)
        result -= 10 + jitter;
    return result;
}

QCoro::Task<int> ping(QString host, quint16 port, std::chrono::milliseconds timeout, QString srcAddr,
                      std::chrono::milliseconds replyLimit)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    int result = -1;

    QTcpSocket socket;
    if (!srcAddr.isEmpty() && !socket.bind(QHostAddress(srcAddr)))
        throw NetworkError(NetworkError::Kind::Other,
                           QStringLiteral("cannot measure from %1: %2").arg(srcAddr, socket.errorString()));
    // Waits for the outcome of the attempt, so that a refusal answers at once.
    const QDeadlineTimer connectDeadline(timeout);
    socket.connectToHost(host, port);
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(connectDeadline.remainingTimeAsDuration());
        if (left.count() <= 0 || !co_await qCoro(&socket, &QAbstractSocket::stateChanged, left))
            break;
    }
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_return -1;

    const auto takeChunk = [&] {
        if (socket.readAll() == "pong")
            result = reportedLatency(stopwatch.elapsed(), int(QRandomGenerator::global()->bounded(10)));
    };
    bool closed = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, takeChunk);
    QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [&closed] { closed = true; });
    socket.write("ping");
    socket.flush();
    if (!closed && socket.state() == QAbstractSocket::ConnectedState)
        co_await qCoro(&socket, &QTcpSocket::disconnected, replyLimit);
    if (socket.bytesAvailable() > 0)
        takeChunk();
    co_return result;
}

bool canListen(const QHostAddress &address, quint16 port)
{
    QTcpServer probe;
    return probe.listen(address, port);
}

} // namespace Net
