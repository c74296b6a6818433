#include "fake_socks_server.h"

#include <QTimer>

FakeSocksServer::FakeSocksServer(Mode mode, QObject *parent) : QObject(parent), m_mode(mode)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FakeSocksServer::accept);
}

FakeSocksServer::~FakeSocksServer()
{
    qDeleteAll(m_sessions);
}

void FakeSocksServer::setReading(bool reading)
{
    m_reading = reading;
    for (Session *session : std::as_const(m_sessions)) {
        session->socket->setReadBufferSize(reading ? 0 : 1);
        if (reading)
            onData(session);
    }
}

void FakeSocksServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *session = new Session;
        session->socket = socket;
        session->tunnelOpen = m_mode == Mode::raw;
        if (!m_reading)
            socket->setReadBufferSize(1);
        m_sessions.append(session);
        connect(socket, &QTcpSocket::readyRead, this, [this, session] { onData(session); });
    }
}

void FakeSocksServer::onData(Session *session)
{
    QTcpSocket *socket = session->socket;
    if (session->tunnelOpen) {
        if (!m_reading)
            return;
        session->received += socket->readAll();
        emit bytesReceived(session);
        return;
    }
    session->handshake += socket->readAll();
    const QByteArray &bytes = session->handshake;
    if (bytes.size() == 3) {
        socket->write(QByteArray("\x05\x00", 2));
        return;
    }
    if (bytes.size() < 3 + 5 || bytes.size() < 3 + 5 + uchar(bytes.at(7)) + 2)
        return;
    const int nameLength = uchar(bytes.at(7));
    session->host = QString::fromUtf8(bytes.mid(8, nameLength));
    session->port = quint16(uchar(bytes.at(8 + nameLength)) << 8 | uchar(bytes.at(9 + nameLength)));
    session->received = bytes.mid(3 + 5 + nameLength + 2);
    session->tunnelOpen = true;
    const auto reply = [this, session] {
        session->socket->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x50", 10));
        emit tunnelOpened(session);
        onData(session);
    };
    if (m_replyDelay > 0)
        QTimer::singleShot(m_replyDelay, this, reply);
    else
        reply();
}
