#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class StringStore;

// What the machine says about itself; the fingerprint is made from these values.
struct DeviceInfo
{
    QString computerName;
    int numberOfCores = 0;
    qint64 systemMemoryInMegabytes = 0;
    // The platform's version text, shaped like Windows': "Windows 10 Pro" 10.0 (Build 19045).
    QString operatingSystemVersion;
};

// What the client says about itself on every remote call: version, channel, OS version,
// the server-issued device identifier and the fingerprint it is issued for.
class AppInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString versionCode READ versionCode NOTIFY changed)
    Q_PROPERTY(QString udid READ udid NOTIFY changed)
public:
    using DeviceInfoReader = std::function<std::optional<DeviceInfo>()>;

    static const QString kDefaultMetaPath;

    AppInfo(StringStore &settings, DeviceInfoReader readDevice, QString metaPath = kDefaultMetaPath,
            QObject *parent = nullptr);

    // Fills the fields once; every step has a fallback, so it never fails.
    void init();
    // Sets the device identifier and stores it in the setting `udid`.
    void updateUdid(const QString &udid);

    qint64 channel() const { return m_channel; }
    qint64 channelType() const { return m_channelType; }
    QString name() const { return m_name; }
    QString version() const { return m_version; }
    QString versionCode() const { return m_versionCode; }
    QString os() const { return m_os; }
    QString osVersion() const { return m_osVersion; }
    QString manufacturer() const { return m_manufacturer; }
    QString model() const { return m_model; }
    QString fingerprint() const { return m_fingerprint; }
    QString udid() const { return m_udid; }

    // The number after the quoted product name of a platform text; none when there is none.
    static std::optional<QString> osVersionOf(const QString &platformText);
    // 32 lowercase hex digits of MD5 over the sorted values, then their 4-digit checksum.
    static QString _fingerprint(const DeviceInfo &device, const QString &osVersion);
    static QString _checksum(const QString &hex);

signals:
    void changed();

private:
    void readPackageInfo();
    void readMeta();
    void _loadUdid();

    StringStore &m_settings;
    DeviceInfoReader m_readDevice;
    QString m_metaPath;

    qint64 m_channel = 1;
    qint64 m_channelType = 0;
    QString m_name = QStringLiteral("Kivo");
    QString m_version = QStringLiteral("1.0");
    QString m_versionCode = QStringLiteral("0");
    // The back end knows this client as its Windows build; a Linux build says the same.
    QString m_os = QStringLiteral("windows");
    QString m_osVersion = QStringLiteral("unknown");
    QString m_manufacturer = QStringLiteral("unknown");
    QString m_model = QStringLiteral("unknown");
    QString m_fingerprint;
    QString m_udid;
};
