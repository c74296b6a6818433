#include "http_test_server.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// framed: in chunked transfer encoding; otherwise plain body bytes.
void writeChunks(QPointer<QTcpSocket> socket, QByteArrayList chunks, int interval, bool framed)
{
    if (!socket)
        return;
    if (chunks.isEmpty()) {
        if (framed)
            socket->write("0\r\n\r\n");
        return;
    }
    const QByteArray chunk = chunks.takeFirst();
    socket->write(framed ? QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n" : chunk);
    QTimer::singleShot(interval, socket,
                       [socket, chunks, interval, framed] { writeChunks(socket, chunks, interval, framed); });
}
} // namespace

QByteArray HttpTestServer::Request::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpTestServer::HttpTestServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

HttpTestServer::~HttpTestServer() = default;

bool HttpTestServer::listen(const QHostAddress &address, quint16 port)
{
    m_address = address;
    return m_server->listen(address, port);
}

void HttpTestServer::close()
{
    m_server->close();
    for (QTcpSocket *socket : m_buffers.keys())
        socket->abort();
}

quint16 HttpTestServer::port() const
{
    return m_server->serverPort();
}

QString HttpTestServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(port());
}

void HttpTestServer::setReply(const QByteArray &path, Reply reply)
{
    setHandler(path, [reply](const Request &) { return reply; });
}

void HttpTestServer::setHandler(const QByteArray &path, Handler handler)
{
    m_handlers.insert(path, std::move(handler));
}

int HttpTestServer::requestCount(const QByteArray &path) const
{
    return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const Request &r) { return r.path == path; }));
}

quint16 HttpTestServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

void HttpTestServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connections;
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpTestServer::onData(QTcpSocket *socket)
{
    m_buffers[socket] += socket->readAll();
    // An answer may close the socket, which drops its buffer: look it up again every round.
    while (m_buffers.contains(socket)) {
        QByteArray &buffer = m_buffers[socket];
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);

        QByteArray path = request.target;
        if (const qsizetype scheme = path.indexOf("://"); scheme >= 0) // absolute form, sent to a proxy
            path = path.mid(path.indexOf('/', scheme + 3));
        request.path = path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
        m_requests.append(request);

        const auto handler = m_handlers.constFind(request.path);
        Reply reply;
        if (handler != m_handlers.constEnd())
            reply = (*handler)(request);
        else
            reply = {.status = 404, .body = "Not Found"};
        answer(socket, reply);
    }
}

void HttpTestServer::answer(QTcpSocket *socket, const Reply &reply)
{
    if (reply.silent)
        return;
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, reply] {
        if (!guard)
            return;
        if (reply.drop) {
            guard->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonFor(reply.status) + "\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.chunks.isEmpty())
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
        else if (reply.knownLength)
            head += "Content-Length: " + QByteArray::number(reply.chunks.join().size()) + "\r\n\r\n";
        else
            head += "Transfer-Encoding: chunked\r\n\r\n";
        guard->write(head);
        if (!reply.chunks.isEmpty())
            writeChunks(guard, reply.chunks, reply.chunkIntervalMs, !reply.knownLength);
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}
