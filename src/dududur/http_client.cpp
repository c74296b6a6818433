#include "dududur/http_client.h"

#include "dududur/qnam_adapter.h"

#include <QSaveFile>
#include <stdexcept>

namespace {
QUrl joinUrl(const QString &baseUrl, const QUrl &url)
{
    if (!url.isRelative() || baseUrl.isEmpty())
        return url;
    QString path = url.toString(QUrl::FullyEncoded);
    QString base = baseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    if (!path.startsWith(u'/') && !path.isEmpty())
        path.prepend(u'/');
    return QUrl(base + path);
}

// Fully encodes each item, so that '+', '&' and '=' inside values reach the server as they are.
void appendQuery(QUrl &url, const QUrlQuery &query)
{
    QString encoded = url.query(QUrl::FullyEncoded);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!encoded.isEmpty())
            encoded += u'&';
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value));
    }
    url.setQuery(encoded, QUrl::StrictMode);
}

std::runtime_error writeFailure(const QString &savePath, const QSaveFile &file)
{
    return std::runtime_error(QStringLiteral("cannot write %1: %2").arg(savePath, file.errorString()).toStdString());
}

void fill(HttpTimeout &timeout, const HttpTimeout &fallback)
{
    if (!timeout)
        timeout = fallback;
}
} // namespace

std::shared_ptr<HttpClient> HttpClient::create(HttpOptions options, std::shared_ptr<HttpAdapter> adapter)
{
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(options), std::move(adapter)));
}

HttpClient::HttpClient(HttpOptions options, std::shared_ptr<HttpAdapter> adapter)
    : m_options(std::move(options)), m_adapter(adapter ? std::move(adapter) : std::make_shared<QnamAdapter>())
{
}

HttpRequest HttpClient::prepare(HttpRequest request) const
{
    request.url = joinUrl(m_options.baseUrl, request.url);
    if (!request.query.isEmpty()) {
        appendQuery(request.url, request.query);
        request.query.clear();
    }
    for (auto it = m_options.headers.crbegin(); it != m_options.headers.crend(); ++it) {
        if (request.header(it->first).isNull())
            request.headers.prepend(*it);
    }
    fill(request.connectTimeout, m_options.connectTimeout);
    fill(request.sendTimeout, m_options.sendTimeout);
    fill(request.receiveTimeout, m_options.receiveTimeout);
    request.proxy = m_options.proxy;
    return request;
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request)
{
    auto self = shared_from_this();
    co_return co_await send(prepare(std::move(request)));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const auto interceptors = m_interceptors; // hooks added meanwhile apply to later requests
    for (const auto &interceptor : interceptors) {
        if (auto answer = co_await interceptor->onRequest(request)) {
            answer->request = request;
            co_return std::move(*answer);
        }
    }

    HttpResponse response;
    std::optional<NetworkError> failure;
    try {
        const auto adapter = m_adapter;
        response = co_await adapter->fetch(request);
        response.request = request;
        if (!request.streamBody) {
            auto stream = std::exchange(response.stream, nullptr);
            response.body = co_await stream->readAll();
        }
    } catch (const NetworkError &error) {
        failure = error;
    }

    if (failure) {
        for (const auto &interceptor : interceptors) {
            if (auto answer = co_await interceptor->onError(request, *failure)) {
                answer->request = request;
                co_return std::move(*answer);
            }
        }
        throw *failure;
    }
    for (const auto &interceptor : interceptors)
        co_await interceptor->onResponse(response);
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::get(const QString &path, HttpRequest request)
{
    request.method = "GET";
    request.url = QUrl(path);
    co_return co_await fetch(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(const QString &path, QByteArray body, HttpRequest request)
{
    request.method = "POST";
    request.url = QUrl(path);
    request.body = std::move(body);
    co_return co_await fetch(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::download(const QString &path, const QString &savePath, HttpProgress onProgress,
                                               HttpRequest request)
{
    request.method = "GET";
    request.url = QUrl(path);
    request.streamBody = true;
    HttpResponse response = co_await fetch(std::move(request));
    auto stream = std::exchange(response.stream, nullptr);
    if (!stream) // answered by an interceptor with a body in memory
        stream = HttpBodyStream::fromBytes(std::exchange(response.body, {}));
    if (!response.isSuccess()) {
        response.body = co_await stream->readAll();
        co_return response;
    }

    QSaveFile file(savePath);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure(savePath, file);
    const qint64 total = stream->expectedLength();
    qint64 received = 0;
    while (auto piece = co_await stream->read()) {
        if (file.write(*piece) != piece->size())
            throw writeFailure(savePath, file);
        received += piece->size();
        if (onProgress)
            onProgress(received, total);
    }
    if (!file.commit())
        throw writeFailure(savePath, file);
    co_return response;
}

void HttpClient::close()
{
    m_adapter->close();
}
