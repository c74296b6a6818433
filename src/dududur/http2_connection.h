#pragma once
#include "dududur/event_wait.h"
#include "dududur/http_request.h"
#include "util/network_error.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>
#include <optional>

class QSslSocket;
struct nghttp2_session;

// What one request's stream has received so far. Shared between the connection, which fills
// it, and the reader of the answer.
struct Http2Stream
{
    int32_t id = -1;
    QByteArray requestBody;
    qsizetype bodyOffset = 0;

    int status = 0;
    HttpHeaders headers;
    qsizetype headerBytes = 0;
    bool headersDone = false;
    std::deque<QByteArray> chunks; // received, not yet read
    bool ended = false;            // the whole body arrived
    std::optional<NetworkError> error;
    EventWait changed;
};

// One HTTP/2 client connection (nghttp2) over an encrypted socket; many streams at once.
// Reports activity (streams open) and idleness, and closed() once it can carry no new request.
class Http2Connection : public QObject
{
    Q_OBJECT
public:
    // The largest header block accepted per answer; a bigger one drops the connection.
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

    // Takes ownership of an encrypted socket.
    explicit Http2Connection(QSslSocket *socket, QObject *parent = nullptr);
    ~Http2Connection() override;

    // Still able to start streams: connected, no GOAWAY, no failure.
    bool isOpen() const;
    // Starts a stream for an absolute request; throws NetworkError when the connection is not open.
    std::shared_ptr<Http2Stream> submit(const HttpRequest &request);
    // The reader took bytes of a stream's body: let the peer send that much more.
    void consume(const Http2Stream &stream, qsizetype bytes);
    // The reader abandons a stream that has not ended.
    void cancel(const Http2Stream &stream);
    // Ends the connection politely (GOAWAY, then close once written).
    void finish();

    // Raw HTTP/2 bytes from the peer, as the socket would deliver them (fuzzing, tests).
    void receive(const QByteArray &bytes);

signals:
    void activityChanged(bool active);
    void closed();

private:
    friend struct Http2Callbacks;
    void onReadyRead();
    void flush();
    void fail(const QString &reason);
    void streamClosed(int32_t id, uint32_t errorCode);

    QPointer<QSslSocket> m_socket;
    nghttp2_session *m_session = nullptr;
    QHash<int32_t, std::shared_ptr<Http2Stream>> m_streams;
    bool m_goaway = false;
    bool m_failed = false;
    bool m_finishing = false;
    bool m_closedEmitted = false;
};
