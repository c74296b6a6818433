#include "dududur/dns.h"

#include "doh/doh.h"
#include "dududur/cache.h"

#include <QCoroFuture>
#include <QFuture>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

namespace {
QString keyOf(const QString &host)
{
    return host + QStringLiteral(":A");
}

QString describe(const QHash<QString, QString> &map)
{
    QJsonObject json;
    for (auto it = map.begin(); it != map.end(); ++it)
        json.insert(it.key(), it.value());
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}
} // namespace

// One network lookup that later callers for the same host wait on.
struct DNS::Pending
{
    QFuture<std::optional<QString>> future;
};

DNS::DNS(Cache &cache, std::shared_ptr<DnsResolver> resolver, bool overseas, bool china)
    : m_cache(cache),
      m_resolver(resolver ? std::move(resolver) : std::make_shared<DoH>(DoH::buildProviders(overseas, china)))
{
}

DNS::DNS() : DNS(Cache::instance())
{
}

DNS::~DNS() = default;

DNS &DNS::instance()
{
    static DNS dns;
    return dns;
}

QCoro::Task<void> DNS::init()
{
    const QString text = (co_await m_cache.get(QString::fromLatin1(kCacheEntry))).value_or(QStringLiteral("{}"));
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!json.isObject()) {
        qCDebug(lcDoh).noquote() << "load dns cache error:" << error.errorString();
        m_loaded.clear();
        co_return;
    }
    QHash<QString, QString> loaded;
    const QJsonObject object = json.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            qCDebug(lcDoh).noquote() << "load dns cache error: not a text at" << it.key();
            m_loaded.clear();
            co_return;
        }
        loaded.insert(it.key(), it.value().toString());
    }
    m_loaded = std::move(loaded);
    qCDebug(lcDoh).noquote() << "load dns cache:" << describe(m_loaded);
}

QCoro::Task<std::optional<QString>> DNS::lookupAsync(QString host, bool cache)
{
    // Nothing to resolve, and a resolver would answer nothing for it anyway.
    if (!QHostAddress(host).isNull())
        co_return host;
    const QString key = keyOf(host);
    if (cache && m_resolved.contains(key))
        co_return m_resolved.value(key);
    auto lookup = doLookup(host, cache);
    if (cache && m_loaded.contains(key))
        co_return m_loaded.value(key); // the lookup goes on and refreshes the maps
    co_return co_await lookup;
}

QCoro::Task<std::optional<QString>> DNS::doLookup(QString host, bool store)
{
    const QString key = keyOf(host);
    if (auto pending = m_pending.value(key)) {
        auto future = pending->future;
        co_return co_await future;
    }
    auto pending = std::make_shared<Pending>();
    QPromise<std::optional<QString>> promise;
    pending->future = promise.future();
    promise.start();
    m_pending.insert(key, pending);

    const std::optional<QString> address = co_await m_resolver->lookupAsync(host, store);
    m_pending.remove(key);
    promise.addResult(address);
    promise.finish();

    if (address) {
        qCDebug(lcDoh).noquote() << QStringLiteral("dns lookup %1[%2] => %3").arg(host, dohTypeLogName(DohRequestType::A), *address);
        if (store && !m_resolved.contains(key)) {
            m_resolved.insert(key, *address);
            save();
        }
    }
    co_return address;
}

QCoro::Task<void> DNS::save()
{
    QHash<QString, QString> all = m_loaded;
    all.insert(m_resolved);
    co_await m_cache.set(QString::fromLatin1(kCacheEntry), describe(all));
}

QCoro::Task<void> DNS::prefetch(QStringList hosts)
{
    std::vector<QCoro::Task<std::optional<QString>>> lookups;
    for (const QString &host : hosts)
        lookups.push_back(lookupAsync(host));
    for (auto &lookup : lookups)
        co_await lookup;
}

QCoro::Task<void> DNS::clear()
{
    m_resolved.clear();
    m_loaded.clear();
    co_await m_cache.remove(QString::fromLatin1(kCacheEntry));
}
