#include "platform/device_info.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSysInfo>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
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

std::optional<DeviceInfo> readDeviceInfo()
{
    const QString computerName = QSysInfo::machineHostName();
    const int cores = int(std::thread::hardware_concurrency());
    const std::optional<qint64> memory = systemMemoryMegabytes();
    const QString text = platformText();
    if (computerName.isEmpty() || cores <= 0 || !memory || text.isEmpty())
        return std::nullopt;
    return DeviceInfo{computerName, cores, *memory, text};
}
