#pragma once
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// Loopback ports for tests and benchmarks that start real servers.

// A port nothing listens on right now.
inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether something accepts connections on the port (waiting at most waitMs for the answer).
inline bool listening(quint16 port, int waitMs = 200)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(waitMs);
}
