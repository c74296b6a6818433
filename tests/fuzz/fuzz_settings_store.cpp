// The settings store and its backup as they may be found on disk after a crash, a full disk or
// a hand edit: opening never fails, every read answers, and a backup that held a store still
// holds one afterwards.
#include "fuzz_support.h"
#include "services/setting_service.h"
#include "util/setting_keys.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
const QString kStore = QStringLiteral("kivo_settings.json");
const QString kBackup = QStringLiteral("kivo_settings_backup.json");

const SettingKeys::Key kKeys[] = {
    SettingKeys::id,          SettingKeys::token,       SettingKeys::username,   SettingKeys::email,
    SettingKeys::passwordSet, SettingKeys::userLevel,   SettingKeys::currentPlan, SettingKeys::nodeId,
    SettingKeys::nodeName,    SettingKeys::nodeIconUri, SettingKeys::proxyMode,  SettingKeys::socksPort,
    SettingKeys::darkTheme,   SettingKeys::sttGrUrl,    SettingKeys::udid,       SettingKeys::apis,
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool holdsStore(const QString &path)
{
    return QFile::exists(path) && QJsonDocument::fromJson(readFile(path)).isObject();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort(); // the harness's own directory must take the input
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceMessages();
    static const QTemporaryDir root;
    // The first byte says which files exist (bit 0 the store, bit 1 the backup), the next two how
    // many of the remaining bytes are the store's; the rest is the backup's.
    if (size < 3 || !root.isValid())
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));
    const qsizetype storeSize = qMin<qsizetype>(data[1] | data[2] << 8, rest.size());

    QDir dir(root.path());
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    if (data[0] & 1)
        writeFile(dir.filePath(kStore), rest.left(storeSize));
    if (data[0] & 2)
        writeFile(dir.filePath(kBackup), rest.mid(storeSize));
    const bool backupWasStore = holdsStore(dir.filePath(kBackup));

    const std::unique_ptr<SettingService> settings(SettingService::init(dir.path()));
    for (const SettingKeys::Key key : kKeys) {
        (void)settings->getString(key);
        (void)settings->getInt(key);
        (void)settings->getBool(key);
        (void)settings->getCryptString(key);
        (void)settings->getUserString(key);
    }
    if (backupWasStore && !holdsStore(dir.filePath(kBackup)))
        std::abort();
    return 0;
}
