#pragma once
#include <QCoroTask>
#include <QHostAddress>
#include <QString>
#include <chrono>

// The node echo measurement: node servers answer the TCP message "ping" with "pong".
namespace Net {
using namespace std::chrono_literals;

// How long a measurement waits, once connected, for the server to close the connection. A
// server that answers and keeps the connection open must not keep the measurement pending.
inline constexpr std::chrono::milliseconds kReplyLimit = 2s;

// Half the round trip in milliseconds, -1 without an answer. Connect failures (refused,
// time-out, unreachable) answer -1; a source address that cannot be bound throws NetworkError.
// srcAddr: the local address to leave from; empty lets the system choose.
QCoro::Task<int> ping(QString host, quint16 port, std::chrono::milliseconds timeout, QString srcAddr = {},
                      std::chrono::milliseconds replyLimit = kReplyLimit);

// The reported latency for a measured round trip: half of it, lowered by 10 + jitter (jitter
// 0 to 9) above 40 ms.
int reportedLatency(qint64 roundTripMs, int jitter);

// Whether a listening socket of this process could take the port on address right now.
bool canListen(const QHostAddress &address, quint16 port);
} // namespace Net
