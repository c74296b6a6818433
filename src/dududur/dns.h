#pragma once
#include "dududur/dns_resolver.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

class Cache;

// The transport's resolver. Answers learned in this run and the ones remembered from the last
// run (cache entry "dns") are served first; at most one network lookup per host runs at a
// time. The network side is DNS over HTTPS unless another DnsResolver is given.
class DNS
{
public:
    static constexpr const char *kCacheEntry = "dns";

    // resolver null: DNS over HTTPS with the build's resolvers of the chosen groups.
    explicit DNS(Cache &cache, std::shared_ptr<DnsResolver> resolver = {}, bool overseas = true, bool china = true);
    DNS();
    ~DNS();
    static DNS &instance();

    // Loads the remembered answers.
    QCoro::Task<void> init();
    // An IPv4 address of host, or none; never throws. An address literal is its own answer.
    QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache = true);
    // Looks every host up in parallel and waits for all.
    QCoro::Task<void> prefetch(QStringList hosts);
    // Forgets every answer, also the remembered ones.
    QCoro::Task<void> clear();

private:
    struct Pending;
    QCoro::Task<std::optional<QString>> doLookup(QString host, bool store);
    QCoro::Task<void> save();

    Cache &m_cache;
    std::shared_ptr<DnsResolver> m_resolver;
    QHash<QString, QString> m_resolved;
    QHash<QString, QString> m_loaded;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
};
