#include "util/app_info.h"

#include "build_config.h"
#include "models/json_fields.h"
#include "util/logger.h"
#include "util/setting_keys.h"
#include "util/string_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

const QString AppInfo::kDefaultMetaPath = QStringLiteral(":/assets/meta.json");

namespace {
const DeviceInfo kFallbackDevice{QStringLiteral("Unknown"), 4, 8096, QStringLiteral("unknown")};
} // namespace

AppInfo::AppInfo(StringStore &settings, DeviceInfoReader readDevice, QString metaPath, QObject *parent)
    : QObject(parent), m_settings(settings), m_readDevice(std::move(readDevice)), m_metaPath(std::move(metaPath))
{
}

void AppInfo::init()
{
    if (!m_fingerprint.isEmpty())
        return;
    readPackageInfo();
    readMeta();

    std::optional<DeviceInfo> device = m_readDevice();
    if (!device) {
        qCWarning(lcApp) << "read device info failed.";
        device = kFallbackDevice;
    }
    if (const auto number = osVersionOf(device->operatingSystemVersion))
        m_osVersion = *number;
    m_fingerprint = _fingerprint(*device, m_osVersion);
    _loadUdid();
    emit changed();
}

void AppInfo::updateUdid(const QString &udid)
{
    m_udid = udid;
    m_settings.setString(SettingKeys::udid, udid);
    emit changed();
}


std::optional<QString> AppInfo::osVersionOf(const QString &platformText)
{
    static const QRegularExpression versionAfterProduct(QStringLiteral(R"(" ([\d.]+) )"));
    const QRegularExpressionMatch m = versionAfterProduct.match(platformText);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

QString AppInfo::_fingerprint(const DeviceInfo &device, const QString &osVersion)
{
    // QMap keeps its keys in ascending order, which is the order the digest is taken in.
    const QMap<QString, QString> values{
        {QStringLiteral("computerName"), device.computerName},
        {QStringLiteral("numberOfCores"), QString::number(device.numberOfCores)},
        {QStringLiteral("systemMemoryInMegabytes"), QString::number(device.systemMemoryInMegabytes)},
        {QStringLiteral("operatingSystemVersion"), device.operatingSystemVersion},
        {QStringLiteral("osVersion"), osVersion},
        {QStringLiteral("vendor"), QStringLiteral("unknown")},
        {QStringLiteral("model"), QStringLiteral("unknown")},
    };
    const QString joined = QStringList(values.values()).join(u':');
    const QString hex = QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Md5).toHex());
    return hex + _checksum(hex);
}

QString AppInfo::_checksum(const QString &hex)
{
    int sum = 0;
    for (const QChar c : hex)
        sum += QString(c).toInt(nullptr, 16);
    return QStringLiteral("%1").arg(sum & 0xFFFF, 4, 16, QChar(u'0'));
}

void AppInfo::readPackageInfo()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QString::fromLatin1(BuildConfig::version);
    const QString buildNumber = QString::fromLatin1(BuildConfig::buildNumber);
    if (name.isEmpty() || version.isEmpty() || buildNumber.isEmpty()) {
        qCWarning(lcApp) << "read package info failed.";
        return;
    }
    m_name = name;
    m_version = version;
    m_versionCode = buildNumber;
}

void AppInfo::readMeta()
{
    QFile file(m_metaPath);
    const QJsonDocument doc = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    if (!doc.isObject()) {
        qCWarning(lcApp) << "read assets meta failed.";
        return;
    }
    const QJsonObject meta = doc.object();
    if (const auto channel = JsonFields::toInt(meta.value(QStringLiteral("channel"))))
        m_channel = *channel;
    if (const auto channelType = JsonFields::toInt(meta.value(QStringLiteral("channelType"))))
        m_channelType = *channelType;
}

void AppInfo::_loadUdid()
{
    m_udid = m_settings.getString(SettingKeys::udid).value_or(QString());
}
