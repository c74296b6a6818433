#pragma once
#include "util/aes.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class SettingService;

// The transport's own small persistent state (remembered base URL, remote base-URL list and
// secure URI, DNS answers), encrypted with its own key inside the settings store under
// "__cache__:" + name.
class Cache
{
public:
    explicit Cache(QByteArray key);
    // The process-wide cache, keyed from the build configuration.
    static Cache &instance();

    // Opens the given store, or the registered SettingService when none is given. Repeatable.
    QCoro::Task<void> init(SettingService *store = nullptr);
    bool isOpen() const { return !m_store.isNull(); }

    QCoro::Task<void> set(const QString &name, const QString &value);
    std::optional<QString> getSync(const QString &name, std::optional<QString> fallback = std::nullopt) const;
    QCoro::Task<std::optional<QString>> get(const QString &name, std::optional<QString> fallback = std::nullopt);
    QCoro::Task<void> remove(const QString &name);

private:
    void ensureOpen();

    KivoAES m_aes;
    QPointer<SettingService> m_store;
};
