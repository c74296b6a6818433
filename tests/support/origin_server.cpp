#include "origin_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr qint64 kStreamChunk = 64 * 1024;
}

QByteArray OriginServer::patternBytes(qint64 offset, qint64 size)
{
    // Byte i is i % 251: a period that no chunk size divides, so reordered chunks show.
    static const QByteArray period = [] {
        QByteArray bytes(251, Qt::Uninitialized);
        for (int i = 0; i < 251; ++i)
            bytes[i] = char(i);
        return bytes;
    }();
    QByteArray bytes;
    bytes.reserve(size + 251);
    bytes.append(period.mid(offset % 251));
    while (bytes.size() < size)
        bytes.append(period);
    bytes.truncate(size);
    return bytes;
}

QByteArray OriginServer::patternSha256(qint64 size)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 offset = 0; offset < size; offset += kStreamChunk)
        hash.addData(patternBytes(offset, qMin(kStreamChunk, size - offset)));
    return hash.result().toHex();
}

OriginServer::OriginServer(const QSslConfiguration &tls, QObject *parent) : QObject(parent)
{
    if (tls.isNull()) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
    } else {
        auto *server = new QSslServer(this);
        server->setSslConfiguration(tls);
        connect(server, &QSslServer::pendingConnectionAvailable, this, [this, server] {
            while (QTcpSocket *socket = server->nextPendingConnection())
                serve(socket);
        });
        m_server = server;
    }
    m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 OriginServer::port() const
{
    return m_server->serverPort();
}

QSslConfiguration OriginServer::makeTlsConfiguration(const QString &directory)
{
    const QString certPath = directory + QStringLiteral("/cert.pem");
    const QString keyPath = directory + QStringLiteral("/key.pem");
    const int exitCode = QProcess::execute(QStringLiteral("openssl"),
                                           {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                            QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                                            QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                            QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                                            QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-keyout"),
                                            keyPath, QStringLiteral("-out"), certPath});
    QFile cert(certPath), key(keyPath);
    if (exitCode != 0 || !cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return {};
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(cert.readAll()));
    configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

void OriginServer::serve(QTcpSocket *socket)
{
    socket->setParent(this);
    auto header = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, header] {
        if (header->endsWith("\r\n\r\n"))
            return;
        *header += socket->readAll();
        const qsizetype end = header->indexOf("\r\n\r\n");
        if (end >= 0) {
            header->truncate(end + 4);
            respond(socket, *header);
        }
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void OriginServer::respond(QTcpSocket *socket, const QByteArray &header)
{
    const QByteArray target = header.split(' ').value(1).split('?').first();
    const auto send = [socket](const QByteArray &body) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    };
    if (target == "/hello")
        return send("hello from origin");
    if (target == "/header")
        return send(header);
    if (target.startsWith("/bytes/"))
        return streamPattern(socket, target.mid(7).toLongLong());
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

void OriginServer::streamPattern(QTcpSocket *socket, qint64 total)
{
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(total) + "\r\nConnection: close\r\n\r\n");
    auto sent = std::make_shared<qint64>(0);
    const auto more = [socket, total, sent] {
        while (*sent < total && socket->bytesToWrite() < 4 * kStreamChunk) {
            const qint64 size = qMin(kStreamChunk, total - *sent);
            socket->write(patternBytes(*sent, size));
            *sent += size;
        }
        if (*sent == total && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}
