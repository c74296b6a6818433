#include "dududur/http2_connection.h"

#include <QSslSocket>
#include <nghttp2/nghttp2.h>

namespace {
constexpr int32_t kStreamWindow = 1 << 20;
constexpr int32_t kConnectionWindow = 16 << 20;

// Headers that HTTP/2 forbids or carries as pseudo-headers.
bool isConnectionSpecific(const QByteArray &lowerName)
{
    return lowerName == "connection" || lowerName == "keep-alive" || lowerName == "proxy-connection"
        || lowerName == "transfer-encoding" || lowerName == "upgrade" || lowerName == "host";
}

nghttp2_nv header(const QByteArray &name, const QByteArray &value)
{
    return {reinterpret_cast<uint8_t *>(const_cast<char *>(name.constData())),
            reinterpret_cast<uint8_t *>(const_cast<char *>(value.constData())), size_t(name.size()),
            size_t(value.size()), NGHTTP2_NV_FLAG_NONE};
}
} // namespace

struct Http2Callbacks
{
    static Http2Connection *self(void *user) { return static_cast<Http2Connection *>(user); }

    static std::shared_ptr<Http2Stream> stream(void *user, int32_t id) { return self(user)->m_streams.value(id); }

    static ssize_t send(nghttp2_session *, const uint8_t *data, size_t length, int, void *user)
    {
        Http2Connection *connection = self(user);
        if (connection->m_socket)
            connection->m_socket->write(reinterpret_cast<const char *>(data), qint64(length));
        return ssize_t(length);
    }

    static int beginHeaders(nghttp2_session *, const nghttp2_frame *frame, void *user)
    {
        if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_RESPONSE)
            if (auto s = stream(user, frame->hd.stream_id)) {
                s->status = 0;
                s->headers.clear();
            }
        return 0;
    }

    static int onHeader(nghttp2_session *, const nghttp2_frame *frame, const uint8_t *name, size_t nameLength,
                        const uint8_t *value, size_t valueLength, uint8_t, void *user)
    {
        auto s = stream(user, frame->hd.stream_id);
        if (!s)
            return 0;
        s->headerBytes += qsizetype(nameLength + valueLength + 32);
        if (s->headerBytes > Http2Connection::kMaxHeaderBytes) {
            s->error = NetworkError(NetworkError::Kind::Other, QStringLiteral("HTTP/2 header block too large"));
            return NGHTTP2_ERR_CALLBACK_FAILURE;
        }
        if (s->headersDone)
            return 0; // trailers are not passed on
        const QByteArray headerName(reinterpret_cast<const char *>(name), qsizetype(nameLength));
        const QByteArray headerValue(reinterpret_cast<const char *>(value), qsizetype(valueLength));
        if (headerName == ":status")
            s->status = headerValue.toInt();
        else if (!headerName.startsWith(':'))
            s->headers.append({headerName, headerValue});
        return 0;
    }

    static int frameReceived(nghttp2_session *, const nghttp2_frame *frame, void *user)
    {
        Http2Connection *connection = self(user);
        if (frame->hd.type == NGHTTP2_GOAWAY) {
            connection->m_goaway = true;
            return 0;
        }
        auto s = stream(user, frame->hd.stream_id);
        if (!s)
            return 0;
        if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_RESPONSE && s->status >= 200)
            s->headersDone = true;
        if ((frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA)
            && (frame->hd.flags & NGHTTP2_FLAG_END_STREAM) && s->headersDone)
            s->ended = true;
        s->changed.notify();
        return 0;
    }

    static int dataChunk(nghttp2_session *, uint8_t, int32_t id, const uint8_t *data, size_t length, void *user)
    {
        if (auto s = stream(user, id)) {
            s->chunks.emplace_back(reinterpret_cast<const char *>(data), qsizetype(length));
            s->changed.notify();
        }
        return 0;
    }

    static int streamClose(nghttp2_session *, int32_t id, uint32_t errorCode, void *user)
    {
        self(user)->streamClosed(id, errorCode);
        return 0;
    }

    static ssize_t readBody(nghttp2_session *, int32_t, uint8_t *buffer, size_t length, uint32_t *flags,
                            nghttp2_data_source *source, void *)
    {
        auto *s = static_cast<Http2Stream *>(source->ptr);
        const qsizetype count = std::min(qsizetype(length), s->requestBody.size() - s->bodyOffset);
        std::memcpy(buffer, s->requestBody.constData() + s->bodyOffset, size_t(count));
        s->bodyOffset += count;
        if (s->bodyOffset >= s->requestBody.size())
            *flags |= NGHTTP2_DATA_FLAG_EOF;
        return ssize_t(count);
    }
};

Http2Connection::Http2Connection(QSslSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    nghttp2_session_callbacks *callbacks = nullptr;
    nghttp2_session_callbacks_new(&callbacks);
    nghttp2_session_callbacks_set_send_callback(callbacks, &Http2Callbacks::send);
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, &Http2Callbacks::beginHeaders);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, &Http2Callbacks::onHeader);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, &Http2Callbacks::frameReceived);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, &Http2Callbacks::dataChunk);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, &Http2Callbacks::streamClose);
    nghttp2_option *option = nullptr;
    nghttp2_option_new(&option);
    // Window updates follow the reader, so a slow reader holds the sender back.
    nghttp2_option_set_no_auto_window_update(option, 1);
    nghttp2_session_client_new2(&m_session, callbacks, this, option);
    nghttp2_option_del(option);
    nghttp2_session_callbacks_del(callbacks);

    const nghttp2_settings_entry settings[] = {{NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, 100},
                                               {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, kStreamWindow},
                                               {NGHTTP2_SETTINGS_ENABLE_PUSH, 0}};
    nghttp2_submit_settings(m_session, NGHTTP2_FLAG_NONE, settings, std::size(settings));
    nghttp2_session_set_local_window_size(m_session, NGHTTP2_FLAG_NONE, 0, kConnectionWindow);

    if (m_socket) {
        m_socket->setParent(this);
        connect(m_socket, &QSslSocket::readyRead, this, &Http2Connection::onReadyRead);
        connect(m_socket, &QSslSocket::disconnected, this, [this] { fail(QStringLiteral("connection closed by the server")); });
        connect(m_socket, &QSslSocket::errorOccurred, this, [this] { fail(m_socket->errorString()); });
        onReadyRead(); // bytes that arrived with the handshake
    }
    flush();
}

Http2Connection::~Http2Connection()
{
    for (const auto &stream : std::as_const(m_streams))
        if (!stream->ended && !stream->error) {
            stream->error = NetworkError(NetworkError::Kind::Other, QStringLiteral("connection released"));
            stream->changed.notify();
        }
    nghttp2_session_del(m_session);
}

bool Http2Connection::isOpen() const
{
    const bool connected = !m_socket || m_socket->state() == QAbstractSocket::ConnectedState;
    return connected && !m_goaway && !m_failed && !m_finishing;
}

std::shared_ptr<Http2Stream> Http2Connection::submit(const HttpRequest &request)
{
    if (!isOpen())
        throw NetworkError(NetworkError::Kind::Other, QStringLiteral("HTTP/2 connection is closed"));
    const QUrl &url = request.url;
    const QByteArray authority = url.authority(QUrl::FullyEncoded).toUtf8();
    QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (!path.startsWith('/'))
        path.prepend('/');
    const QByteArray method = request.method;
    const QByteArray scheme = "https";

    // The name/value pairs point into these buffers until nghttp2 has copied them.
    HttpHeaders fields{{":method", method}, {":scheme", scheme}, {":authority", authority}, {":path", path}};
    for (const auto &[name, value] : request.headers)
        if (!isConnectionSpecific(name.toLower()))
            fields.append({name.toLower(), value});
    std::vector<nghttp2_nv> nva;
    for (const auto &[name, value] : fields)
        nva.push_back(header(name, value));

    auto stream = std::make_shared<Http2Stream>();
    stream->requestBody = request.body;
    nghttp2_data_provider provider;
    provider.source.ptr = stream.get();
    provider.read_callback = &Http2Callbacks::readBody;
    const int32_t id = nghttp2_submit_request(m_session, nullptr, nva.data(), nva.size(),
                                              request.body.isNull() ? nullptr : &provider, nullptr);
    if (id < 0)
        throw NetworkError(NetworkError::Kind::Other, QString::fromUtf8(nghttp2_strerror(id)));
    stream->id = id;
    m_streams.insert(id, stream);
    if (m_streams.size() == 1)
        emit activityChanged(true);
    flush();
    return stream;
}

void Http2Connection::consume(const Http2Stream &stream, qsizetype bytes)
{
    if (m_failed || bytes <= 0)
        return;
    // A closed stream only gives back the connection's share.
    nghttp2_session_consume(m_session, stream.id, size_t(bytes));
    flush();
}

void Http2Connection::cancel(const Http2Stream &stream)
{
    if (m_failed)
        return;
    qsizetype unread = 0;
    for (const QByteArray &chunk : stream.chunks)
        unread += chunk.size();
    nghttp2_session_consume(m_session, stream.id, size_t(unread));
    nghttp2_submit_rst_stream(m_session, NGHTTP2_FLAG_NONE, stream.id, NGHTTP2_CANCEL);
    flush();
}

void Http2Connection::finish()
{
    if (m_failed || m_finishing)
        return;
    m_finishing = true;
    // Streams still running finish; the socket closes once the session has nothing left.
    nghttp2_submit_goaway(m_session, NGHTTP2_FLAG_NONE, nghttp2_session_get_last_proc_stream_id(m_session),
                          NGHTTP2_NO_ERROR, nullptr, 0);
    flush();
}

void Http2Connection::receive(const QByteArray &bytes)
{
    if (m_failed)
        return;
    const ssize_t read = nghttp2_session_mem_recv(m_session, reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                  size_t(bytes.size()));
    if (read < 0) {
        fail(QStringLiteral("HTTP/2 protocol error: ") + QString::fromUtf8(nghttp2_strerror(int(read))));
        return;
    }
    flush();
}

void Http2Connection::onReadyRead()
{
    if (m_socket && m_socket->bytesAvailable() > 0)
        receive(m_socket->readAll());
}

void Http2Connection::flush()
{
    if (m_failed)
        return;
    const int result = nghttp2_session_send(m_session);
    if (result != 0) {
        fail(QStringLiteral("HTTP/2 send error: ") + QString::fromUtf8(nghttp2_strerror(result)));
        return;
    }
    if (m_goaway && !m_closedEmitted) {
        m_closedEmitted = true;
        emit closed();
    }
    // The session is over (a protocol error answered by GOAWAY, or GOAWAY and no streams left).
    if (!nghttp2_session_want_read(m_session) && !nghttp2_session_want_write(m_session))
        fail(m_finishing ? QStringLiteral("connection finished") : QStringLiteral("HTTP/2 session ended by the server"));
}

void Http2Connection::streamClosed(int32_t id, uint32_t errorCode)
{
    auto stream = m_streams.take(id);
    if (!stream)
        return;
    if (!stream->ended && !stream->error)
        stream->error = NetworkError(NetworkError::Kind::Other,
                                     QStringLiteral("HTTP/2 stream closed: ") + QString::fromUtf8(nghttp2_http2_strerror(errorCode)));
    stream->changed.notify();
    if (m_streams.isEmpty())
        emit activityChanged(false);
}

void Http2Connection::fail(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    const auto streams = std::exchange(m_streams, {});
    for (const auto &stream : streams) {
        if (!stream->ended && !stream->error)
            stream->error = NetworkError(NetworkError::Kind::Other, reason);
        stream->changed.notify();
    }
    if (m_socket) {
        m_socket->disconnect(this);
        if (m_finishing)
            m_socket->disconnectFromHost();
        else
            m_socket->abort();
    }
    if (!streams.isEmpty())
        emit activityChanged(false);
    if (!m_closedEmitted) {
        m_closedEmitted = true;
        emit closed();
    }
    deleteLater();
}
