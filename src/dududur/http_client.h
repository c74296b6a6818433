#pragma once
#include "dududur/http_adapter.h"
#include "dududur/http_interceptor.h"
#include "dududur/http_request.h"
#include "dududur/http_response.h"
#include "util/network_error.h"

#include <QCoroTask>
#include <QNetworkProxy>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Settings of one client; each request may override the timeouts.
struct HttpOptions
{
    QString baseUrl;
    HttpTimeout connectTimeout;
    HttpTimeout sendTimeout;
    HttpTimeout receiveTimeout;
    HttpHeaders headers; // sent with every request, before the request's own
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
};

// (received bytes, expected total or -1)
using HttpProgress = std::function<void(qint64, qint64)>;

// The transport's HTTP client: a base URL, timeouts, interceptors, a proxy and a replaceable
// connection layer. Held by shared pointer: a running request keeps its client alive, so the
// owner may replace a client while calls on it are still running.
//
//   auto client = HttpClient::create({.baseUrl = "http://127.0.0.1:8080"});
//   HttpResponse r = co_await client->get("/api/status");   // throws NetworkError only
class HttpClient : public std::enable_shared_from_this<HttpClient>
{
public:
    // The connection layer defaults to the QNetworkAccessManager one.
    static std::shared_ptr<HttpClient> create(HttpOptions options = {}, std::shared_ptr<HttpAdapter> adapter = {});

    const HttpOptions &options() const { return m_options; }
    void setOptions(HttpOptions options) { m_options = std::move(options); }

    const std::shared_ptr<HttpAdapter> &adapter() const { return m_adapter; }
    void setAdapter(std::shared_ptr<HttpAdapter> adapter) { m_adapter = std::move(adapter); }

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor) { m_interceptors.push_back(std::move(interceptor)); }
    const std::vector<std::shared_ptr<HttpInterceptor>> &interceptors() const { return m_interceptors; }

    // Sends the request through the interceptors and the connection layer.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);
    QCoro::Task<HttpResponse> get(const QString &path, HttpRequest request = HttpRequest());
    QCoro::Task<HttpResponse> post(const QString &path, QByteArray body, HttpRequest request = HttpRequest());
    // GETs path and writes a 2xx body to savePath, replacing the file only once the whole body
    // arrived; other answers are returned with their body and leave the file alone. A file that
    // cannot be written throws std::runtime_error.
    QCoro::Task<HttpResponse> download(const QString &path, const QString &savePath, HttpProgress onProgress = {},
                                       HttpRequest request = HttpRequest());

    // The request with the client's base URL, default headers, timeouts and proxy applied.
    HttpRequest prepare(HttpRequest request) const;

    // Closes the connection layer (idle connections).
    void close();

private:
    HttpClient(HttpOptions options, std::shared_ptr<HttpAdapter> adapter);
    QCoro::Task<HttpResponse> send(HttpRequest request);

    HttpOptions m_options;
    std::shared_ptr<HttpAdapter> m_adapter;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
};
