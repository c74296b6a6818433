#include "dududur/http2_adapter.h"

#include "dududur/connection_manager.h"
#include "dududur/http2_connection.h"

#include <exception>

using namespace std::chrono_literals;

namespace {
NetworkError receiveTimeout(std::chrono::milliseconds limit)
{
    return NetworkError(NetworkError::Kind::ReceiveTimeout, QStringLiteral("Receiving data timeout[%1ms]").arg(limit.count()));
}

// Fails the stream when the request's cancel token fires.
void watchCancel(const std::shared_ptr<Http2Stream> &stream, const std::shared_ptr<HttpCancelToken> &token)
{
    if (!token)
        return;
    auto cancel = [weak = std::weak_ptr<Http2Stream>(stream), token] {
        auto s = weak.lock();
        if (!s || s->ended || s->error)
            return;
        s->error = NetworkError(NetworkError::Kind::Cancelled, token->reason());
        s->changed.notify();
    };
    if (token->isCancelled())
        cancel();
    else
        QObject::connect(token.get(), &HttpCancelToken::cancelled, &stream->changed, cancel);
}

// Where a waiting request finds the outcome of the shared connection attempt it waits on.
struct ConnectionWait
{
    EventWait settled;
    QPointer<Http2Connection> connection;
    bool done = false;
    std::exception_ptr error;
};

QCoro::Task<void> awaitConnection(std::shared_ptr<SecureConnectionManager> manager, HttpRequest request,
                                  std::shared_ptr<ConnectionWait> wait)
{
    try {
        wait->connection = co_await manager->getConnection(std::move(request));
    } catch (...) {
        wait->error = std::current_exception();
    }
    wait->done = true;
    wait->settled.notify();
}

// The connection for the request; a cancelled request stops waiting at once, while the attempt
// goes on for the other requests that share it.
QCoro::Task<QPointer<Http2Connection>> connectionFor(std::shared_ptr<SecureConnectionManager> manager, HttpRequest request)
{
    const std::shared_ptr<HttpCancelToken> token = request.cancelToken;
    if (!token)
        co_return co_await manager->getConnection(std::move(request));
    auto wait = std::make_shared<ConnectionWait>();
    QObject::connect(token.get(), &HttpCancelToken::cancelled, &wait->settled, &EventWait::notify);
    awaitConnection(std::move(manager), std::move(request), wait);
    while (!wait->done && !token->isCancelled())
        co_await wait->settled.wait(0ms);
    if (token->isCancelled())
        throw NetworkError(NetworkError::Kind::Cancelled, token->reason());
    if (wait->error)
        std::rethrow_exception(wait->error);
    co_return QPointer<Http2Connection>(wait->connection); // a copy: QCoro 0.8 moves from lvalues
}

// The body of one answer as its DATA frames arrive; each piece read opens the flow-control
// window by as much.
class Http2BodyStream : public HttpBodyStream
{
public:
    Http2BodyStream(std::shared_ptr<SecureConnectionManager> manager, std::shared_ptr<Http2Stream> stream,
                    QPointer<Http2Connection> connection, std::chrono::milliseconds limit, qint64 expected)
        : m_manager(std::move(manager)), m_stream(std::move(stream)), m_connection(std::move(connection)),
          m_limit(limit), m_expected(expected)
    {
    }

    ~Http2BodyStream() override
    {
        if (!m_connection)
            return;
        if (!m_stream->ended && !m_stream->error) {
            m_connection->cancel(*m_stream);
            return;
        }
        qsizetype unread = 0;
        for (const QByteArray &chunk : m_stream->chunks)
            unread += chunk.size();
        m_connection->consume(*m_stream, unread);
    }

    QCoro::Task<std::optional<QByteArray>> read() override
    {
        for (;;) {
            if (!m_stream->chunks.empty()) {
                QByteArray piece = std::move(m_stream->chunks.front());
                m_stream->chunks.pop_front();
                if (m_connection)
                    m_connection->consume(*m_stream, piece.size());
                co_return piece;
            }
            if (m_stream->error)
                throw *m_stream->error;
            if (m_stream->ended)
                co_return std::nullopt;
            if (!co_await m_stream->changed.wait(m_limit)) {
                if (m_connection)
                    m_connection->cancel(*m_stream);
                m_stream->error = receiveTimeout(m_limit);
            }
        }
    }

    qint64 expectedLength() const override { return m_expected; }

private:
    std::shared_ptr<SecureConnectionManager> m_manager; // owns the connection
    std::shared_ptr<Http2Stream> m_stream;
    QPointer<Http2Connection> m_connection;
    std::chrono::milliseconds m_limit;
    qint64 m_expected;
};
} // namespace

Http2Adapter::Http2Adapter(std::shared_ptr<SecureConnectionManager> manager) : m_manager(std::move(manager))
{
}

QCoro::Task<HttpResponse> Http2Adapter::fetch(HttpRequest request)
{
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw NetworkError(NetworkError::Kind::Cancelled, request.cancelToken->reason());
    auto manager = m_manager; // a running request keeps its connections alive
    const QPointer<Http2Connection> connection = co_await connectionFor(manager, request);
    if (!connection)
        throw NetworkError(NetworkError::Kind::Other, QStringLiteral("HTTP/2 connection lost"));
    std::shared_ptr<Http2Stream> stream = connection->submit(request);
    watchCancel(stream, request.cancelToken);

    const std::chrono::milliseconds limit = request.receiveTimeout.value_or(0ms);
    while (!stream->headersDone && !stream->error) {
        if (!co_await stream->changed.wait(limit)) {
            if (connection)
                connection->cancel(*stream);
            throw receiveTimeout(limit);
        }
    }
    if (stream->error) {
        if (connection && stream->error->kind() == NetworkError::Kind::Cancelled)
            connection->cancel(*stream);
        throw *stream->error;
    }

    HttpResponse response;
    response.statusCode = stream->status;
    response.headers = stream->headers;
    bool known = false;
    const qint64 expected = httpHeader(response.headers, "content-length").toLongLong(&known);
    response.stream = std::make_shared<Http2BodyStream>(manager, stream, connection, limit, known ? expected : -1);
    co_return response;
}

void Http2Adapter::close()
{
    m_manager->close();
}
