#pragma once
#include "util/aes.h"
#include "util/string_store.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// The transport's own small persistent state (remembered base URL, remote base-URL list and
// secure URI, DNS answers), encrypted with its own key inside the settings store under
// "__cache__:" + name.
class Cache
{
public:
    explicit Cache(QByteArray key);
    // The process-wide cache, keyed from the build configuration.
    static Cache &instance();

    // Keeps its entries in store, which outlives every use of the cache. Repeatable.
    QCoro::Task<void> init(StringStore &store);
    bool isOpen() const { return m_store != nullptr; }

    QCoro::Task<void> set(const QString &name, const QString &value);
    std::optional<QString> getSync(const QString &name, std::optional<QString> fallback = std::nullopt) const;
    QCoro::Task<std::optional<QString>> get(const QString &name, std::optional<QString> fallback = std::nullopt);
    QCoro::Task<void> remove(const QString &name);

private:
    KivoAES m_aes;
    StringStore *m_store = nullptr;
};
