#pragma once
#include "dududur/fast_dio.h"
#include "dududur/options.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class Cache;
class DNS;

// The transport facade: holds the current options and the racing client builder.
class Dududur
{
public:
    Dududur(Cache &cache, DNS &dns);

    // Prepares the cache and the DNS cache, then installs options (forced).
    QCoro::Task<void> init(DududurOptions options);
    // Installs new options unless they equal the current ones (or force).
    QCoro::Task<void> update(DududurOptions options, bool force = false);

    std::shared_ptr<HttpClient> get();
    QCoro::Task<void> forceTest();
    // Gives the client the secure transport with the current secure endpoint URI.
    HttpClient &secure(HttpClient &client);
    // The local relay's URL for url (none when the relay cannot run).
    QCoro::Task<std::optional<QString>> wrap(QString url);
    // Forgets the remembered base URL and the DNS cache.
    QCoro::Task<void> clear();

    const std::optional<DududurOptions> &options() const { return m_options; }
    const std::shared_ptr<FastDio> &fastDio() const { return m_fastDio; }

private:
    Cache &m_cache;
    DNS &m_dns;
    std::optional<DududurOptions> m_options; // as given by the caller
    std::shared_ptr<FastDio> m_fastDio;
    // Lets the process-wide relay notice that this transport is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
