#include "util/app_info.h"

#include "build_config.h"
#include "models/json_fields.h"
#include "services/setting_keys.h"
#include "services/setting_service.h"
#include "util/logger.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

const QString AppInfo::kDefaultMetaPath = QStringLiteral(":/assets/meta.json");

namespace {
const DeviceInfo kFallbackDevice{QStringLiteral("Unknown"), 4, 8096, QStringLiteral("unknown")};

#ifdef Q_OS_WIN
std::optional<qint64> systemMemoryMegabytes()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (!GlobalMemoryStatusEx(&status))
        return std::nullopt;
    return qint64(status.ullTotalPhys / (1024 * 1024));
}

// "Windows 10 Pro" 10.0 (Build 19045)
QString platformText()
{
    const QStringList kernel = QSysInfo::kernelVersion().split(u'.');
    if (kernel.size() < 3)
        return {};
    return QStringLiteral("\"%1\" %2.%3 (Build %4)").arg(QSysInfo::prettyProductName(), kernel[0], kernel[1], kernel[2]);
}
#else
std::optional<qint64> systemMemoryMegabytes()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QRegularExpression total(QStringLiteral(R"(^MemTotal:\s+(\d+) kB$)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = total.match(QString::fromLatin1(file.readAll()));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong() / 1024;
}

QMap<QString, QString> osRelease()
{
    QMap<QString, QString> fields;
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly))
        return fields;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        fields.insert(line.left(eq).trimmed(), value);
    }
    return fields;
}

// Shaped like the Windows text so that one rule finds the version number:
// "Debian GNU/Linux 12 (bookworm)" 12 (6.1.0-18-amd64), or from the kernel alone
// "Linux" 6.1.0 (6.1.0-18-amd64).
QString platformText()
{
    const QString kernel = QSysInfo::kernelVersion();
    const QMap<QString, QString> release = osRelease();
    const QString product = release.value(QStringLiteral("PRETTY_NAME"));
    const QString number = release.value(QStringLiteral("VERSION_ID"));
    static const QRegularExpression numeric(QStringLiteral(R"(^[\d.]+$)"));
    if (!product.isEmpty() && numeric.match(number).hasMatch())
        return QStringLiteral("\"%1\" %2 (%3)").arg(product, number, kernel);
    static const QRegularExpression kernelNumber(QStringLiteral(R"(^[\d.]+)"));
    const QString kernelVersion = kernelNumber.match(kernel).captured(0);
    if (kernelVersion.isEmpty())
        return QStringLiteral("\"Linux\" (%1)").arg(kernel);
    return QStringLiteral("\"Linux\" %1 (%2)").arg(kernelVersion, kernel);
}
#endif
} // namespace

AppInfo::AppInfo(SettingService &settings, DeviceInfoReader readDevice, QString metaPath, QObject *parent)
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

std::optional<DeviceInfo> AppInfo::readDeviceInfo()
{
    const QString computerName = QSysInfo::machineHostName();
    const int cores = int(std::thread::hardware_concurrency());
    const std::optional<qint64> memory = systemMemoryMegabytes();
    const QString text = platformText();
    if (computerName.isEmpty() || cores <= 0 || !memory || text.isEmpty())
        return std::nullopt;
    return DeviceInfo{computerName, cores, *memory, text};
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
