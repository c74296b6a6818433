#include "rpc/cache.h"

namespace {
bool flag(const HttpRequest &request, const char *name)
{
    return request.extra.value(QLatin1String(name)).toBool();
}
} // namespace

JrpcCacheInterceptor::JrpcCacheInterceptor(MonotonicClock clock) : m_clock(std::move(clock)) {}

QString JrpcCacheInterceptor::cacheKey(const HttpRequest &request)
{
    return request.url.toString(QUrl::FullyEncoded)
           + (request.body.isNull() ? QStringLiteral("null") : QString::fromUtf8(request.body));
}

QCoro::Task<std::optional<HttpResponse>> JrpcCacheInterceptor::onRequest(HttpRequest &request)
{
    if (flag(request, kForceRefresh))
        co_return std::nullopt;
    const auto item = m_items.constFind(cacheKey(request));
    if (item != m_items.constEnd() && age(*item) < item->maxAge)
        co_return item->response;
    co_return std::nullopt;
}

QCoro::Task<void> JrpcCacheInterceptor::onResponse(HttpResponse &response)
{
    // A streamed body is the caller's to read, so there is nothing to keep.
    if (response.statusCode != 200 || response.stream || flag(response.request, kNoCache))
        co_return;
    const QVariant maxAge = response.request.extra.value(QLatin1String(kMaxAge));
    m_items.insert(cacheKey(response.request),
                   Item{response, maxAge.isValid() ? std::chrono::milliseconds(maxAge.toLongLong()) : kDefaultMaxAge, m_clock()});
}

QCoro::Task<std::optional<HttpResponse>> JrpcCacheInterceptor::onError(const HttpRequest &request, const NetworkError &error)
{
    // A cancelled request asked for nothing more; one that must not be stored must reach the
    // network (the diagnosis's probe): neither is answered from memory.
    if (error.kind() == NetworkError::Kind::Cancelled || flag(request, kNoCache))
        co_return std::nullopt;
    const auto item = m_items.constFind(cacheKey(request));
    if (item != m_items.constEnd() && age(*item) < kMaxStale)
        co_return item->response;
    co_return std::nullopt;
}
