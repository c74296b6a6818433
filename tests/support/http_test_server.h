#pragma once
#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server for tests: answers each path with a scripted reply, records every
// request, keeps connections alive.
class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // as on the request line: path and query, or an absolute URL via a proxy
        QByteArray path;   // without the query
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(QByteArrayView name) const;
    };

    struct Reply
    {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;         // before anything is written
        bool drop = false;       // close the connection (after delayMs) without answering
        bool silent = false;     // never answer
        QByteArrayList chunks;   // when set: a chunked body, one chunk every chunkIntervalMs
        int chunkIntervalMs = 0;
        bool knownLength = false; // with chunks: a Content-Length body, sent in those pieces
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit HttpTestServer(QObject *parent = nullptr);
    ~HttpTestServer() override;

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    void close();
    quint16 port() const;
    // "http://<address>:<port>"
    QString baseUrl() const;

    // Paths without a reply answer 404.
    void setReply(const QByteArray &path, Reply reply);
    void setHandler(const QByteArray &path, Handler handler);

    int requestCount(const QByteArray &path) const;
    int requestCount() const { return int(m_requests.size()); }
    const QList<Request> &requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }

    // A loopback port on which nothing listens.
    static quint16 closedPort();

private:
    void onConnection();
    void onData(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer *m_server;
    QHostAddress m_address;
    QHash<QByteArray, Handler> m_handlers;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_connections = 0;
};
