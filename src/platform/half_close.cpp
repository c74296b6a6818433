#include "platform/half_close.h"

#include <QAbstractSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
static constexpr int kSend = SD_SEND;
static constexpr int kReceive = SD_RECEIVE;
#else
#include <sys/socket.h>
static constexpr int kSend = SHUT_WR;
static constexpr int kReceive = SHUT_RD;
#endif

static void shutdownDirection(QAbstractSocket *socket, int how)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd != -1)
        ::shutdown(fd, how);
}

void shutdownSending(QAbstractSocket *socket)
{
    shutdownDirection(socket, kSend);
}

void shutdownReceiving(QAbstractSocket *socket)
{
    shutdownDirection(socket, kReceive);
}
