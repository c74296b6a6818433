#include "dududur/http.h"

#include "dududur/event_wait.h"
#include "dududur/http_client.h"
#include "dududur/logger.h"
#include "dududur/secure_dio.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kWriteBacklog = 256 * 1024;
constexpr auto kConnectTimeout = 10s;
constexpr auto kReceiveTimeout = 30s;

QString randomKey()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// Headers that belong to one hop; the relay frames its own answer.
bool isHopByHop(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower == "connection" || lower == "keep-alive" || lower == "transfer-encoding" || lower == "upgrade"
        || lower == "proxy-connection";
}

void writeHead(QTcpSocket *socket, int status, const HttpHeaders &headers, bool chunked)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        if (!isHopByHop(name))
            head += name + ": " + value + "\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
}

void answer(QTcpSocket *socket, int status, const QByteArray &text)
{
    writeHead(socket, status, {{"Content-Type", "text/plain; charset=utf-8"}, {"Content-Length", QByteArray::number(text.size())}},
              false);
    socket->write(text);
    socket->disconnectFromHost();
}

// Waits until the local reader has taken most of what was written; false once it is gone.
QCoro::Task<bool> drain(QPointer<QTcpSocket> socket)
{
    EventWait progress;
    QObject::connect(socket, &QTcpSocket::bytesWritten, &progress, &EventWait::notify);
    QObject::connect(socket, &QTcpSocket::disconnected, &progress, &EventWait::notify);
    QObject::connect(socket, &QObject::destroyed, &progress, &EventWait::notify);
    while (socket && socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() > kWriteBacklog)
        co_await progress.wait(1s);
    co_return socket && socket->state() == QAbstractSocket::ConnectedState;
}
} // namespace

// Qt's HTTP server for the parsing; the relay writes its answers itself so that bodies stream.
class RelayServer : public QAbstractHttpServer
{
public:
    explicit RelayServer(HTTP &owner) : m_owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QByteArray method;
        switch (request.method()) {
        case QHttpServerRequest::Method::Get: method = "GET"; break;
        case QHttpServerRequest::Method::Head: method = "HEAD"; break;
        case QHttpServerRequest::Method::Post: method = "POST"; break;
        default: method = "OTHER"; break;
        }
        m_owner.handle(method, request.url(), QPointer<QTcpSocket>(socket));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override { answer(socket, 404, "Not Found"); }

private:
    HTTP &m_owner;
};

HTTP::HTTP() : m_key(randomKey()), m_dio(HttpClient::create({.connectTimeout = kConnectTimeout, .receiveTimeout = kReceiveTimeout}))
{
}

HTTP::~HTTP() = default;

HTTP &HTTP::instance()
{
    static HTTP http;
    return http;
}

void HTTP::setPort(int port)
{
    if (port == m_port)
        return;
    m_port = port;
    if (m_server)
        restart();
}

int HTTP::serverPort() const
{
    if (!m_server || m_server->servers().isEmpty())
        return 0;
    return m_server->servers().first()->serverPort();
}

QCoro::Task<void> HTTP::start()
{
    if (m_server)
        co_return;
    auto server = std::make_unique<RelayServer>(*this);
    auto *tcp = new QTcpServer(server.get());
    if (!tcp->listen(QHostAddress::LocalHost, quint16(m_port))) {
        DududurLogger::log(QStringLiteral("http server start failed. retrying to start at random port."), tcp->errorString());
        if (!tcp->listen(QHostAddress::LocalHost, 0)) {
            DududurLogger::log(QStringLiteral("http server start failed."), tcp->errorString());
            co_return;
        }
    }
    QObject::connect(tcp, &QTcpServer::acceptError, tcp, [tcp] {
        DududurLogger::log(QStringLiteral("http server error. error: ") + tcp->errorString());
    });
    QObject::connect(server.get(), &QObject::destroyed, [] { DududurLogger::log(QStringLiteral("http server done.")); });
    server->bind(tcp);
    m_server = std::move(server);
    DududurLogger::log(QStringLiteral("http server started at %1.").arg(tcp->serverPort()));
}

QCoro::Task<void> HTTP::stop()
{
    if (!m_server)
        co_return;
    std::unique_ptr<RelayServer> server = std::move(m_server);
    for (QTcpServer *tcp : server->servers())
        tcp->close();
    server.release()->deleteLater(); // a request being answered may still hold one of its sockets
    DududurLogger::log(QStringLiteral("http server stopped."));
}

QCoro::Task<void> HTTP::restart()
{
    co_await stop();
    co_await start();
}

QCoro::Task<std::optional<QString>> HTTP::wrap(QString url)
{
    co_await start();
    const int port = serverPort();
    if (port < 1)
        co_return std::nullopt;
    co_return QStringLiteral("http://127.0.0.1:%1/proxy?uri=%2&key=%3")
        .arg(port)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(url, "!*'()")), m_key);
}

QCoro::Task<void> HTTP::handle(QByteArray method, QUrl url, QPointer<QTcpSocket> socket)
{
    const QUrlQuery query(url);
    if (url.path() != QLatin1String("/proxy"))
        answer(socket, 404, "Not Found");
    else if (method != "GET")
        answer(socket, 405, "Method Not Allowed");
    else if (!query.hasQueryItem(QStringLiteral("uri")))
        answer(socket, 400, "Bad Request");
    else if (query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded) != m_key)
        answer(socket, 403, "Forbidden");
    else
        co_await relay(QUrl(query.queryItemValue(QStringLiteral("uri"), QUrl::FullyDecoded)), socket);
}

void HTTP::prepareClient()
{
    if (!m_secureUri)
        return;
    const QUrl secureUri = m_secureUri();
    if (m_installedSecureUri == secureUri)
        return;
    secureDio(*m_dio, secureUri);
    m_installedSecureUri = secureUri;
}

QCoro::Task<void> HTTP::relay(QUrl uri, QPointer<QTcpSocket> socket)
{
    DududurLogger::log(QStringLiteral("http server request: GET ") + uri.toString());
    bool headSent = false;
    try {
        prepareClient();
        HttpRequest request;
        request.url = uri;
        request.streamBody = true;
        const std::shared_ptr<HttpClient> dio = m_dio;
        HttpResponse response = co_await dio->fetch(std::move(request));
        if (!socket)
            co_return;
        const bool chunked = response.header("content-length").isEmpty();
        writeHead(socket, response.statusCode > 0 ? response.statusCode : 200, response.headers, chunked);
        headSent = true;
        const std::shared_ptr<HttpBodyStream> body = response.stream ? response.stream : HttpBodyStream::fromBytes(response.body);
        while (auto piece = co_await body->read()) {
            if (!co_await drain(socket))
                co_return; // the reader left; dropping the body cancels the upstream stream
            if (piece->isEmpty())
                continue;
            if (chunked)
                socket->write(QByteArray::number(piece->size(), 16) + "\r\n" + *piece + "\r\n");
            else
                socket->write(*piece);
        }
        if (!socket)
            co_return;
        if (chunked)
            socket->write("0\r\n\r\n");
        socket->disconnectFromHost();
    } catch (const std::exception &error) {
        DududurLogger::log(QStringLiteral("http server proxy error. error: ") + DududurLogger::describe(error));
        if (!socket)
            co_return;
        if (headSent)
            socket->abort(); // the answer is cut short; the reader must not take it as complete
        else
            answer(socket, 500, "Internal Server Error");
    }
}
