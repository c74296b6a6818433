#pragma once
#include "dududur/http_interceptor.h"
#include "util/monotonic_clock.h"

#include <QHash>
#include <QString>
#include <chrono>

// The in-memory cache of successful API answers of one working client: repeated identical
// calls are answered from memory for a short time, and a network failure is answered with the
// last good answer for up to ten minutes.
class JrpcCacheInterceptor : public HttpInterceptor
{
public:
    // Request extras read from HttpRequest::extra.
    static constexpr const char *kForceRefresh = "forceRefresh"; // bool: do not serve from the cache
    static constexpr const char *kNoCache = "noCache";           // bool: do not store the answer
    static constexpr const char *kMaxAge = "maxAge";             // integer milliseconds, default 10 s

    static constexpr std::chrono::milliseconds kDefaultMaxAge{10'000};
    static constexpr std::chrono::milliseconds kMaxStale{600'000};

    explicit JrpcCacheInterceptor(MonotonicClock clock = steadyClock());

    QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest &request) override;
    QCoro::Task<void> onResponse(HttpResponse &response) override;
    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest &request, const NetworkError &error) override;

    // Complete URI (with query) followed by the form body, or "null" without a body.
    static QString cacheKey(const HttpRequest &request);

private:
    struct Item
    {
        HttpResponse response;
        std::chrono::milliseconds maxAge;
        qint64 createdAt;
    };
    std::chrono::milliseconds age(const Item &item) const { return std::chrono::milliseconds(m_clock() - item.createdAt); }

    MonotonicClock m_clock;
    QHash<QString, Item> m_items;
};
