#pragma once
#include "util/lifecycle.h"
#include "util/aes.h"
#include "util/string_store.h"

#include <QJsonObject>
#include <QObject>
#include <optional>

// The program's persistent key/value store: one JSON object in a file, kept in memory,
// written through atomically on every change, with a backup copy and encrypted values.
class SettingService : public QObject, public Lifecycle, public StringStore
{
    Q_OBJECT
public:
    // Opens the store in dir (default: the per-user application-support directory).
    static SettingService *init(const QString &dir = {});

    QString filePath() const { return m_path; }
    // The per-user support directory the store lives in; the custom rule files and the
    // per-application list live beside it.
    QString directory() const;
    QString backupPath() const;

    std::optional<QString> getString(QStringView key) const override;
    std::optional<qint64> getInt(QStringView key) const;
    std::optional<bool> getBool(QStringView key) const;

    // A value of none removes the key. Returns false when the file could not be written.
    bool setString(QStringView key, const std::optional<QString> &value) override;
    bool setInt(QStringView key, std::optional<qint64> value);
    bool setBool(QStringView key, bool value);
    bool remove(QStringView key) override;

    std::optional<QString> getCryptString(QStringView key) const;
    bool setCryptString(QStringView key, const std::optional<QString> &value);

    // Keys scoped to the signed-in user: "<id>:<key>", id read at each call.
    std::optional<QString> getUserString(QStringView key) const;
    bool setUserString(QStringView key, const std::optional<QString> &value);
    std::optional<qint64> getUserInt(QStringView key) const;
    bool setUserInt(QStringView key, std::optional<qint64> value);

signals:
    void changed(const QString &key);

private:
    SettingService(QString path, QJsonObject values);
    QString userKey(QStringView key) const;
    bool store(QStringView key, const QJsonValue &value);
    bool writeFile() const;

    QString m_path;
    QJsonObject m_values;
    KivoAES m_aes;
};
