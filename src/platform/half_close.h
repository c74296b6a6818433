#pragma once
class QAbstractSocket;

// Qt sockets close both directions at once; a proxy must be able to end one direction and
// keep the other, so these act on the native socket.
void shutdownSending(QAbstractSocket *socket);
void shutdownReceiving(QAbstractSocket *socket);
