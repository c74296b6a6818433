#pragma once
#include "dududur/http_client.h"
#include "util/monotonic_clock.h"

#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

// What the transport is built from. Immutable once handed to Dududur.
struct DududurOptions
{
    using Builder = std::function<std::shared_ptr<HttpClient>(const QString &baseUrl, const HttpOptions &options, bool isTest)>;
    using OnDioCreated = std::function<void(HttpClient &client, bool isTest)>;

    QStringList baseUrls;
    QUrl secureUri;
    // Null: the defaults of FastDio (working: connect 10 s, receive 30 s; test: connect 2 s, receive 3 s).
    std::shared_ptr<const HttpOptions> options;
    std::shared_ptr<const HttpOptions> testOptions;
    QString testPath = QStringLiteral("/api/status");
    std::chrono::milliseconds duration{600'000}; // minimum time between two automatic tests
    Builder builder;                             // default: HttpClient::create
    OnDioCreated onDioCreated;
    MonotonicClock clock = steadyClock();

    // Same base-URL set (order ignored), secure URI, option objects and duration.
    bool operator==(const DududurOptions &other) const;
};

size_t qHash(const DududurOptions &options, size_t seed = 0);
