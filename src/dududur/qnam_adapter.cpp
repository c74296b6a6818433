#include "dududur/qnam_adapter.h"

#include "util/network_error.h"
#include "dududur/wakeup.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {
using Kind = NetworkError::Kind;

bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    // Qt reports HTTP answers with an error status as content (2xx codes) or server (4xx codes)
    // errors, except 400, which it reports as an invalid protocol operation.
    return error == QNetworkReply::NoError || error == QNetworkReply::ProtocolInvalidOperationError
           || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
           || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return Kind::Refused;
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return Kind::Tls;
    case QNetworkReply::OperationCanceledError:
        return Kind::Cancelled;
    case QNetworkReply::TimeoutError:
        return Kind::ReceiveTimeout;
    default:
        return Kind::Other;
    }
}

bool limited(const HttpTimeout &timeout)
{
    return timeout && timeout->count() > 0;
}

// One request on the wire: follows its phases (connect, send, receive) to apply the matching
// timeout, and turns aborts into the NetworkError the caller sees.
class Exchange
{
public:
    Exchange(std::shared_ptr<QNetworkAccessManager> manager, HttpRequest request)
        : m_manager(std::move(manager)), m_request(std::move(request)), m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { fail(timeoutError()); });
        if (m_request.cancelToken) {
            m_cancelConnection = QObject::connect(m_request.cancelToken.get(), &HttpCancelToken::cancelled, m_timer,
                                                  [this] { fail(NetworkError(Kind::Cancelled, m_request.cancelToken->reason())); });
        }
    }

    ~Exchange()
    {
        QObject::disconnect(m_cancelConnection);
        m_timer->disconnect();
        m_timer->stop();
        m_timer->deleteLater();
        if (m_reply) {
            m_reply->disconnect();
            if (!m_reply->isFinished())
                m_reply->abort();
            m_reply->deleteLater();
        }
    }

    void start()
    {
        if (m_request.cancelToken && m_request.cancelToken->isCancelled()) {
            m_failure = NetworkError(Kind::Cancelled, m_request.cancelToken->reason());
            m_finished = true;
            return;
        }
        QNetworkRequest request(m_request.url);
        for (const auto &[name, value] : m_request.headers) {
            const QByteArray earlier = request.rawHeader(name);
            request.setRawHeader(name, earlier.isEmpty() ? value : earlier + ", " + value);
        }
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (m_request.maxRedirects) {
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            request.setMaximumRedirectsAllowed(*m_request.maxRedirects);
        }
        if (m_manager->proxy() != m_request.proxy)
            m_manager->setProxy(m_request.proxy);

        m_reply = m_request.body.isNull() ? m_manager->sendCustomRequest(request, m_request.method)
                                          : m_manager->sendCustomRequest(request, m_request.method, m_request.body);
        enter(Phase::Connect);
        QObject::connect(m_reply, &QNetworkReply::uploadProgress, m_timer, [this](qint64 sent, qint64) {
            if (sent > 0 && m_phase <= Phase::Send)
                enter(Phase::Send);
        });
        QObject::connect(m_reply, &QNetworkReply::requestSent, m_timer, [this] {
            if (m_phase < Phase::Receive)
                enter(Phase::Receive);
        });
        QObject::connect(m_reply, &QNetworkReply::metaDataChanged, m_timer, [this] {
            if (followsRedirect())
                return; // the answer is the redirect target's
            m_headersIn = true;
            enter(Phase::Receive);
            m_wakeup.wake();
        });
        QObject::connect(m_reply, &QNetworkReply::readyRead, m_timer, [this] {
            enter(Phase::Receive);
            m_wakeup.wake();
        });
        QObject::connect(m_reply, &QNetworkReply::finished, m_timer, [this] {
            m_finished = true;
            m_timer->stop();
            m_wakeup.wake();
        });
    }

    // A redirect that the connection layer follows by itself for this request.
    bool followsRedirect() const
    {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        return m_request.maxRedirects && redirect && m_reply->hasRawHeader("Location");
    }

    // Resolves once the headers are in, or throws when the request ends without an answer.
    QCoro::Task<HttpResponse> head()
    {
        while (!m_headersIn && !m_finished)
            co_await m_wakeup.wait();
        throwIfFailed(false);
        HttpResponse response;
        response.statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.reasonPhrase = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        response.headers = m_reply->rawHeaderPairs();
        co_return response;
    }

    QCoro::Task<std::optional<QByteArray>> read()
    {
        for (;;) {
            throwIfFailed(true);
            if (m_reply->bytesAvailable() > 0)
                co_return m_reply->readAll();
            if (m_finished)
                co_return std::nullopt;
            co_await m_wakeup.wait();
        }
    }

    qint64 expectedLength() const
    {
        const QVariant length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
        return length.isValid() ? length.toLongLong() : -1;
    }

private:
    enum class Phase { Connect, Send, Receive };

    void enter(Phase phase)
    {
        m_phase = phase;
        const HttpTimeout &timeout = phase == Phase::Connect ? m_request.connectTimeout
                                     : phase == Phase::Send  ? m_request.sendTimeout
                                                             : m_request.receiveTimeout;
        if (limited(timeout))
            m_timer->start(*timeout);
        else
            m_timer->stop();
    }

    NetworkError timeoutError() const
    {
        switch (m_phase) {
        case Phase::Connect:
            return NetworkError(Kind::ConnectTimeout, QStringLiteral("connection timed out after %1 ms").arg(m_request.connectTimeout->count()));
        case Phase::Send:
            return NetworkError(Kind::SendTimeout, QStringLiteral("send timed out after %1 ms").arg(m_request.sendTimeout->count()));
        case Phase::Receive:
            break;
        }
        return NetworkError(Kind::ReceiveTimeout, QStringLiteral("receive timed out after %1 ms").arg(m_request.receiveTimeout->count()));
    }

    void fail(NetworkError error)
    {
        if (m_failure || m_finished)
            return;
        m_failure = std::move(error);
        m_finished = true;
        m_timer->stop();
        if (m_reply) {
            m_reply->disconnect(m_timer);
            m_reply->abort();
        }
        m_wakeup.wake(); // last: the woken reader may end this exchange
    }

    void throwIfFailed(bool answered) const
    {
        if (m_failure)
            throw *m_failure;
        if (!m_finished || !m_reply)
            return;
        const auto error = m_reply->error();
        const bool hasStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if ((!answered && !hasStatus) || !isHttpStatusError(error))
            throw NetworkError(kindOf(error), m_reply->errorString());
    }

    std::shared_ptr<QNetworkAccessManager> m_manager;
    HttpRequest m_request;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_timer; // deleted later: its own signal may end the exchange
    QMetaObject::Connection m_cancelConnection;
    Wakeup m_wakeup;
    Phase m_phase = Phase::Connect;
    bool m_headersIn = false;
    bool m_finished = false;
    std::optional<NetworkError> m_failure;
};

class QnamBodyStream : public HttpBodyStream
{
public:
    explicit QnamBodyStream(std::shared_ptr<Exchange> exchange) : m_exchange(std::move(exchange)) {}
    QCoro::Task<std::optional<QByteArray>> read() override
    {
        auto exchange = m_exchange;
        co_return co_await exchange->read();
    }
    qint64 expectedLength() const override { return m_exchange->expectedLength(); }

private:
    std::shared_ptr<Exchange> m_exchange;
};
} // namespace

// Deleted from the event loop: the last owner may let go inside a signal of one of its replies.
QnamAdapter::QnamAdapter()
    : m_manager(new QNetworkAccessManager, [](QNetworkAccessManager *manager) { manager->deleteLater(); })
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

QnamAdapter::~QnamAdapter() = default;

QCoro::Task<HttpResponse> QnamAdapter::fetch(HttpRequest request)
{
    auto exchange = std::make_shared<Exchange>(m_manager, std::move(request));
    exchange->start();
    HttpResponse response = co_await exchange->head();
    response.stream = std::make_shared<QnamBodyStream>(exchange);
    co_return response;
}

void QnamAdapter::close()
{
    m_manager->clearConnectionCache();
}
