#pragma once
#include "dududur/options.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class Cache;

// Races the candidate base URLs with a status request and hands out a client bound to the
// winner. Re-tests at most every options.duration, or when forced. Held by shared pointer so that
// a race outlives a replacement of the FastDio.
class FastDio : public std::enable_shared_from_this<FastDio>
{
public:
    static constexpr const char *kBaseUrlEntry = "baseUrl";

    static std::shared_ptr<FastDio> create(DududurOptions options, Cache &cache);

    // The current client at once; starts a test in the background when one is due.
    std::shared_ptr<HttpClient> get();
    QCoro::Task<std::shared_ptr<HttpClient>> asyncGet(bool force = false);
    QCoro::Task<void> forceTest();
    // Forgets the remembered winner.
    QCoro::Task<void> clear();

    const DududurOptions &options() const { return m_options; }
    const std::optional<QString> &baseUrl() const { return m_baseUrl; }
    bool testing() const { return m_testing; }

private:
    FastDio(DududurOptions options, Cache &cache);
    void ensureDio();
    std::shared_ptr<HttpClient> build(const QString &url, const HttpOptions &options, bool isTest) const;
    QCoro::Task<QString> testAndGet();
    QCoro::Task<QString> testUrl(QString url);

    DududurOptions m_options;
    Cache &m_cache;
    std::chrono::milliseconds m_testTimeout{};
    qint64 m_nextTestAt = 0;
    bool m_testing = false;
    std::optional<QString> m_baseUrl;
    std::shared_ptr<HttpClient> m_client;
};
