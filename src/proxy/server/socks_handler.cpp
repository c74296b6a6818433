#include "proxy/server/socks_handler.h"

#include <QTcpSocket>

QAbstractSocket *SocksHandler::connectUpstream(const QHostAddress &socksAddress, quint16 socksPort, const QByteArray &)
{
    auto *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        socket->disconnect(this);
        upstreamReady();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        socket->disconnect(this);
        upstreamFailed(socket->errorString());
    });
    socket->connectToHost(socksAddress, socksPort);
    return socket;
}

Disposal SocksHandler::dispose(const QByteArray &bytes)
{
    remote()->write(bytes);
    return {};
}
