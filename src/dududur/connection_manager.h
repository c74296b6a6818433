#pragma once
#include "dududur/http_request.h"
#include "util/monotonic_clock.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DNS;
class Http2Connection;
class QSslSocket;
class QTimer;

// Settings of one connection attempt.
struct ConnectionSettings
{
    std::optional<QUrl> secureUri;
};

// Opens and shares the HTTP/2 connections of one client: one per host and port, reached at the
// address DNS gives, with TLS that presents the secure endpoint's server name and accepts its
// pinned certificate, closed after a second without streams.
class SecureConnectionManager : public QObject
{
    Q_OBJECT
public:
    using OnClientCreate = std::function<void(const QUrl &uri, ConnectionSettings &settings)>;

    explicit SecureConnectionManager(DNS &dns, std::chrono::milliseconds idleTimeout = std::chrono::seconds(1),
                                     MonotonicClock clock = steadyClock());
    ~SecureConnectionManager() override;

    void setOnClientCreate(OnClientCreate onClientCreate) { m_onClientCreate = std::move(onClientCreate); }

    // The connection for the request's host and port; throws NetworkError.
    QCoro::Task<QPointer<Http2Connection>> getConnection(HttpRequest request);
    // Forgets every entry holding this connection and finishes it.
    void removeConnection(Http2Connection *connection);
    // No new connections; open ones are left to their idle timers.
    void close();

    // Lowercase hexadecimal SHA-1 of the DER bytes.
    static QString fingerprint(const QByteArray &der);

private:
    struct State
    {
        QPointer<Http2Connection> connection;
        bool isActive = true;
        qint64 latestIdleTimeStamp = 0;
        QTimer *timer = nullptr;
    };
    struct Attempt
    {
        QPointer<Http2Connection> connection;
        std::optional<QString> error;
        int errorKind = 0;
    };

    QCoro::Task<QPointer<Http2Connection>> connectShared(QString key, HttpRequest request);
    QCoro::Task<QPointer<Http2Connection>> connectNew(QString key, HttpRequest request);
    QCoro::Task<QSslSocket *> createSocket(QUrl uri, HttpRequest request, ConnectionSettings settings, bool fallback = false);
    void delayClose(const QString &key, std::chrono::milliseconds duration);
    void dispose(State &state);

    DNS &m_dns;
    std::chrono::milliseconds m_idleTimeout;
    MonotonicClock m_clock;
    OnClientCreate m_onClientCreate;
    QHash<QString, State> m_transports;
    QHash<QString, QFuture<Attempt>> m_connecting;
    bool m_closed = false;
};
