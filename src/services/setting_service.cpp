#include "services/setting_service.h"

#include "build_config.h"
#include "util/atomic_file.h"
#include "util/setting_keys.h"
#include "util/logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cmath>

namespace {
const QString kFileName = QStringLiteral("kivo_settings.json");

enum class Load { Ok, Missing, Broken };

// Keeps only the kinds the store holds: text, integer, boolean.
QJsonObject keepKnownKinds(const QJsonObject &raw)
{
    QJsonObject clean;
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        const QJsonValue v = it.value();
        const bool integral = v.isDouble() && std::isfinite(v.toDouble()) && std::trunc(v.toDouble()) == v.toDouble();
        if (v.isString() || v.isBool() || integral)
            clean.insert(it.key(), v);
        else
            qCWarning(lcSetting) << "dropping stored value of unexpected type for key" << it.key();
    }
    return clean;
}

// The store holds the encrypted session token and the user's account details: readable and
// writable by its owner only.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// bytes: the file as read, when it loaded.
Load readStore(const QString &path, QJsonObject &out, QByteArray *bytes = nullptr)
{
    QFile file(path);
    if (!file.exists())
        return Load::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return Load::Broken;
    const QByteArray text = file.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return Load::Broken;
    out = keepKnownKinds(doc.object());
    if (bytes)
        *bytes = text;
    return Load::Ok;
}

// The backup is exactly the bytes that just loaded, replaced in one step: a crash meanwhile
// leaves the previous backup, and a store changed on disk since it was read is never copied.
void backupPreferences(const QString &path, const QString &backup, const QByteArray &loaded)
{
    qCInfo(lcSetting).noquote() << "support directory:" << QFileInfo(path).absolutePath();
    writeAtomically(backup, loaded, kOwnerOnly);
}

// The unreadable file is kept aside rather than deleted, so that nothing is destroyed by the repair.
void restorePreferences(const QString &path, const QString &backup)
{
    const QString aside = path + QStringLiteral(".broken-")
                          + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (QFile::rename(path, aside))
        QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else
        QFile::remove(path);
    qCWarning(lcSetting).noquote() << "settings file unreadable, kept as" << aside;

    QFile source(backup);
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = source.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isNull() || !text.contains("\":"))
        return;
    writeAtomically(path, text, kOwnerOnly);
}
} // namespace

SettingService::SettingService(QString path, QJsonObject values)
    : m_path(std::move(path)), m_values(std::move(values)), m_aes(QByteArray(BuildConfig::settingsAesKey))
{
}

QString SettingService::directory() const
{
    return QFileInfo(m_path).absolutePath();
}

SettingService *SettingService::init(const QString &dir)
{
    const QString base = dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dir;
    QDir().mkpath(base);
    const QString path = QDir(base).filePath(kFileName);
    const QString backup = QDir(base).filePath(QFileInfo(kFileName).completeBaseName() + QStringLiteral("_backup.json"));

    QJsonObject values;
    QByteArray loaded;
    switch (readStore(path, values, &loaded)) {
    case Load::Ok:
        backupPreferences(path, backup, loaded);
        break;
    case Load::Missing:
        break;
    case Load::Broken:
        restorePreferences(path, backup);
        values = {};
        if (readStore(path, values) == Load::Broken)
            values = {};
        break;
    }
    return new SettingService(path, values);
}

QString SettingService::backupPath() const
{
    const QFileInfo info(m_path);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_backup.json"));
}

std::optional<QString> SettingService::getString(QStringView key) const
{
    const QJsonValue v = m_values.value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<qint64> SettingService::getInt(QStringView key) const
{
    const QJsonValue v = m_values.value(key);
    return v.isDouble() ? std::optional(v.toInteger()) : std::nullopt;
}

std::optional<bool> SettingService::getBool(QStringView key) const
{
    const QJsonValue v = m_values.value(key);
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

bool SettingService::setString(QStringView key, const std::optional<QString> &value)
{
    return value ? store(key, *value) : remove(key);
}

bool SettingService::setInt(QStringView key, std::optional<qint64> value)
{
    return value ? store(key, *value) : remove(key);
}

bool SettingService::setBool(QStringView key, bool value)
{
    return store(key, value);
}

bool SettingService::remove(QStringView key)
{
    if (!m_values.contains(key))
        return true;
    m_values.remove(key);
    emit changed(key.toString());
    return writeFile();
}

std::optional<QString> SettingService::getCryptString(QStringView key) const
{
    const auto stored = getString(SettingKeys::cryptPrefix.toString().append(key));
    return stored ? m_aes.decrypt(*stored) : std::nullopt;
}

bool SettingService::setCryptString(QStringView key, const std::optional<QString> &value)
{
    const QString storedKey = SettingKeys::cryptPrefix.toString().append(key);
    const auto cipher = value ? m_aes.encrypt(*value) : std::nullopt;
    return cipher ? store(storedKey, *cipher) : remove(storedKey);
}

QString SettingService::userKey(QStringView key) const
{
    return QString::number(getInt(SettingKeys::id).value_or(0)).append(u':').append(key);
}

std::optional<QString> SettingService::getUserString(QStringView key) const { return getString(userKey(key)); }
bool SettingService::setUserString(QStringView key, const std::optional<QString> &value) { return setString(userKey(key), value); }
std::optional<qint64> SettingService::getUserInt(QStringView key) const { return getInt(userKey(key)); }
bool SettingService::setUserInt(QStringView key, std::optional<qint64> value) { return setInt(userKey(key), value); }

bool SettingService::store(QStringView key, const QJsonValue &value)
{
    const QString k = key.toString();
    if (m_values.value(k) == value)
        return true;
    m_values.insert(k, value);
    emit changed(k);
    return writeFile();
}

bool SettingService::writeFile() const
{
    QString error;
    if (!writeAtomically(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Compact), kOwnerOnly, &error)) {
        qCWarning(lcSetting) << "writing the settings file failed:" << error;
        return false;
    }
    return true;
}
