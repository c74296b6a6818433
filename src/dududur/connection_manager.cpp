#include "dududur/connection_manager.h"

#include "dududur/dns.h"
#include "dududur/event_wait.h"
#include "dududur/http2_connection.h"
#include "util/network_error.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QPromise>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
constexpr auto kMinimumDelay = 100ms;
constexpr auto kClosedDelay = 50ms;

int defaultPort(const QUrl &uri)
{
    return uri.port(uri.scheme() == QLatin1String("http") ? 80 : 443);
}

NetworkError::Kind errorKind(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return NetworkError::Kind::Tls;
    case QAbstractSocket::ConnectionRefusedError:
        return NetworkError::Kind::Refused;
    case QAbstractSocket::SocketTimeoutError:
        return NetworkError::Kind::ConnectTimeout;
    default:
        return NetworkError::Kind::Other;
    }
}
} // namespace

SecureConnectionManager::SecureConnectionManager(DNS &dns, std::chrono::milliseconds idleTimeout, MonotonicClock clock)
    : m_dns(dns), m_idleTimeout(idleTimeout), m_clock(std::move(clock))
{
}

SecureConnectionManager::~SecureConnectionManager() = default;

QString SecureConnectionManager::fingerprint(const QByteArray &der)
{
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex());
}

QCoro::Task<QPointer<Http2Connection>> SecureConnectionManager::getConnection(HttpRequest request)
{
    if (m_closed)
        throw NetworkError(NetworkError::Kind::Other, QStringLiteral("Can't establish connection after [ConnectionManager] closed!"));
    const QString key = request.url.host() + QLatin1Char(':') + QString::number(defaultPort(request.url));

    QPointer<Http2Connection> connection;
    auto found = m_transports.find(key);
    if (found != m_transports.end() && found->connection && found->connection->isOpen()) {
        connection = found->connection;
    } else {
        if (found != m_transports.end()) {
            State stale = *found;
            m_transports.erase(found);
            dispose(stale);
        }
        connection = co_await connectShared(key, request);
    }
    auto state = m_transports.find(key);
    if (state != m_transports.end() && state->connection == connection) {
        state->isActive = true;
        state->latestIdleTimeStamp = m_clock();
    }
    co_return connection;
}

QCoro::Task<QPointer<Http2Connection>> SecureConnectionManager::connectShared(QString key, HttpRequest request)
{
    Attempt attempt;
    if (m_connecting.contains(key)) {
        auto future = m_connecting.value(key);
        attempt = co_await future;
    } else {
        QPromise<Attempt> promise;
        m_connecting.insert(key, promise.future());
        promise.start();
        try {
            attempt.connection = co_await connectNew(key, request);
        } catch (const NetworkError &error) {
            attempt.error = error.message();
            attempt.errorKind = int(error.kind());
        }
        m_connecting.remove(key);
        promise.addResult(attempt);
        promise.finish();
    }
    if (attempt.error)
        throw NetworkError(NetworkError::Kind(attempt.errorKind), *attempt.error);
    co_return attempt.connection;
}

QCoro::Task<QPointer<Http2Connection>> SecureConnectionManager::connectNew(QString key, HttpRequest request)
{
    ConnectionSettings settings;
    if (m_onClientCreate)
        m_onClientCreate(request.url, settings);
    QSslSocket *socket = co_await createSocket(request.url, request, settings);

    auto *connection = new Http2Connection(socket, this);
    QPointer<Http2Connection> guard(connection);
    connect(connection, &Http2Connection::activityChanged, this, [this, key, guard](bool active) {
        auto state = m_transports.find(key);
        if (state == m_transports.end() || state->connection != guard)
            return;
        state->isActive = active;
        if (!active)
            state->latestIdleTimeStamp = m_clock();
    });
    connect(connection, &Http2Connection::closed, this, [this, guard] {
        if (guard)
            removeConnection(guard);
    });
    if (connection->isOpen()) {
        m_transports.insert(key, State{guard, true, m_clock(), nullptr});
        delayClose(key, m_closed ? kClosedDelay : m_idleTimeout);
    }
    co_return guard;
}

QCoro::Task<QSslSocket *> SecureConnectionManager::createSocket(QUrl uri, HttpRequest request, ConnectionSettings settings,
                                                                bool fallback)
{
    const std::chrono::milliseconds limit = request.connectTimeout.value_or(0ms);
    const QString host = uri.host();
    const QString address = (co_await m_dns.lookupAsync(host)).value_or(host);
    const QString serverName = fallback || !settings.secureUri ? host : settings.secureUri->host();
    const std::optional<QString> pin = settings.secureUri
        ? std::optional<QString>(settings.secureUri->path().mid(1))
        : std::nullopt;

    std::unique_ptr<QSslSocket> socket = std::make_unique<QSslSocket>();
    QSslConfiguration config = socket->sslConfiguration();
    config.setAllowedNextProtocols({QSslConfiguration::ALPNProtocolHTTP2});
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(config);
    socket->setProxy(request.proxy);

    EventWait settled;
    bool consulted = false;
    std::optional<QAbstractSocket::SocketError> failure;
    QSslSocket *raw = socket.get();
    connect(raw, &QSslSocket::sslErrors, &settled, [&, raw](const QList<QSslError> &) {
        consulted = true;
        if (pin && fingerprint(raw->peerCertificate().toDer()) == *pin)
            raw->ignoreSslErrors();
    });
    connect(raw, &QSslSocket::encrypted, &settled, &EventWait::notify);
    connect(raw, &QSslSocket::errorOccurred, &settled, [&](QAbstractSocket::SocketError error) {
        failure = failure.value_or(error);
        settled.notify();
    });
    connect(raw, &QSslSocket::disconnected, &settled, [&] {
        failure = failure.value_or(QAbstractSocket::RemoteHostClosedError);
        settled.notify();
    });
    raw->connectToHostEncrypted(address, quint16(defaultPort(uri)), serverName);

    const qint64 started = m_clock();
    while (!raw->isEncrypted() && !failure) {
        const auto left = limit > 0ms ? limit - std::chrono::milliseconds(m_clock() - started) : 0ms;
        if ((limit > 0ms && left <= 0ms) || !co_await settled.wait(limit > 0ms ? left : 0ms)) {
            raw->abort();
            throw NetworkError(NetworkError::Kind::ConnectTimeout,
                               QStringLiteral("Connecting timed out [%1ms]").arg(limit.count()));
        }
    }
    if (failure || !raw->isEncrypted()) {
        const QString message = raw->errorString();
        raw->abort();
        throw NetworkError(errorKind(failure.value_or(QAbstractSocket::UnknownSocketError)), message);
    }
    raw->disconnect(&settled);
    if (consulted || fallback || !settings.secureUri) {
        // A peer that did not agree to h2 would read our frames as garbage.
        if (raw->sslConfiguration().nextNegotiatedProtocol() != QSslConfiguration::ALPNProtocolHTTP2) {
            raw->abort();
            throw NetworkError(NetworkError::Kind::Tls, QStringLiteral("The server did not agree to HTTP/2"));
        }
        co_return socket.release();
    }

    // The certificate is valid for the secure server name in the ordinary way: talk to the
    // request's own host name instead.
    raw->abort();
    socket.reset();
    co_return co_await createSocket(uri, request, settings, true);
}

void SecureConnectionManager::delayClose(const QString &key, std::chrono::milliseconds duration)
{
    auto state = m_transports.find(key);
    if (state == m_transports.end())
        return;
    duration = std::max(duration, std::chrono::milliseconds(kMinimumDelay));
    if (!state->timer) {
        state->timer = new QTimer(this);
        state->timer->setSingleShot(true);
    }
    state->timer->disconnect();
    const QPointer<Http2Connection> connection = state->connection;
    connect(state->timer, &QTimer::timeout, this, [this, key, duration, connection] {
        auto state = m_transports.find(key);
        if (state == m_transports.end() || state->connection != connection)
            return;
        if (state->isActive) {
            delayClose(key, duration);
            return;
        }
        const std::chrono::milliseconds idle(m_clock() - state->latestIdleTimeStamp);
        if (idle >= duration) {
            State expired = *state;
            m_transports.erase(state);
            dispose(expired);
        } else {
            delayClose(key, duration - idle);
        }
    });
    state->timer->start(duration);
}

void SecureConnectionManager::dispose(State &state)
{
    if (state.timer) {
        state.timer->stop();
        state.timer->deleteLater();
        state.timer = nullptr;
    }
    if (state.connection)
        state.connection->finish();
}

void SecureConnectionManager::removeConnection(Http2Connection *connection)
{
    // Finishing a connection may report back here, so entries leave the map before that.
    for (const QString &key : m_transports.keys()) {
        auto state = m_transports.find(key);
        if (state == m_transports.end() || state->connection != connection)
            continue;
        State removed = *state;
        m_transports.erase(state);
        dispose(removed);
    }
}

void SecureConnectionManager::close()
{
    m_closed = true;
}
