#include "dududur/cache.h"

#include "build_config.h"
#include "util/setting_keys.h"

namespace {
QString storedKey(const QString &name)
{
    return SettingKeys::cachePrefix.toString() + name;
}
} // namespace

Cache::Cache(QByteArray key) : m_aes(std::move(key)) {}

Cache &Cache::instance()
{
    static Cache cache{QByteArray(BuildConfig::cacheAesKey)};
    return cache;
}

QCoro::Task<void> Cache::init(StringStore &store)
{
    m_store = &store;
    co_return;
}

QCoro::Task<void> Cache::set(const QString &name, const QString &value)
{
    if (!m_store)
        co_return;
    if (const auto encrypted = m_aes.encrypt(value))
        m_store->setString(storedKey(name), *encrypted);
}

std::optional<QString> Cache::getSync(const QString &name, std::optional<QString> fallback) const
{
    if (!m_store)
        return fallback;
    const auto stored = m_store->getString(storedKey(name));
    if (!stored)
        return fallback;
    const auto plain = m_aes.decrypt(*stored);
    return plain ? plain : fallback;
}

QCoro::Task<std::optional<QString>> Cache::get(const QString &name, std::optional<QString> fallback)
{
    co_return getSync(name, std::move(fallback));
}

QCoro::Task<void> Cache::remove(const QString &name)
{
    if (m_store)
        m_store->remove(storedKey(name));
    co_return;
}
