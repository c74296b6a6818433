#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "util/app_info.h"
#include "platform/device_info.h"

#include <QRegularExpression>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(DeviceInfo)

namespace {
const DeviceInfo kWindowsDesktop{QStringLiteral("DESKTOP-1"), 8, 16234,
                                 QStringLiteral(R"x("Windows 10 Pro" 10.0 (Build 19045))x")};
const QRegularExpression kFingerprintShape(QStringLiteral("^[0-9a-f]{36}$"));
} // namespace

class TestAppInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SettingService> m_settings;

    QString writeMeta(const QByteArray &json)
    {
        const QString path = m_dir.filePath(QStringLiteral("meta.json"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write meta");
        f.write(json);
        return path;
    }

private slots:
    void init()
    {
        m_settings.reset();
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
        m_settings.reset(SettingService::init(m_dir.path()));
    }

    void osVersionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::newRow("windows") << kWindowsDesktop.operatingSystemVersion << "10.0";
        QTest::newRow("debian") << R"x("Debian GNU/Linux 12 (bookworm)" 12 (6.1.0-18-amd64))x" << "12";
        QTest::newRow("kernel only") << R"x("Linux" 6.1.0 (6.1.0-18-amd64))x" << "6.1.0";
        QTest::newRow("no quoted product") << "Windows 10 Pro 10.0 (Build 19045)" << "unknown";
        QTest::newRow("no number") << R"x("Linux" (custom))x" << "unknown";
        QTest::newRow("unknown") << "unknown" << "unknown";
    }

    void osVersionText()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        AppInfo info(*m_settings, [&] { return DeviceInfo{QStringLiteral("pc"), 2, 1024, text}; }, writeMeta("{}"));
        info.init();
        QCOMPARE(info.osVersion(), version);
    }

    void fingerprint_data()
    {
        QTest::addColumn<DeviceInfo>("device");
        QTest::addColumn<QString>("osVersion");
        QTest::addColumn<QString>("fingerprint");
        // MD5 of the values in key order joined with ":", then the digit-sum checksum.
        QTest::newRow("windows desktop") << kWindowsDesktop << "10.0" << "d36c2ce7a3ccbe3f038a3f3eb68b26de0114";
        QTest::newRow("fallback values") << DeviceInfo{QStringLiteral("Unknown"), 4, 8096, QStringLiteral("unknown")}
                                         << "unknown" << "a146596457fa4b9078f3a5d56090b5f300dd";
    }

    void fingerprint()
    {
        QFETCH(DeviceInfo, device);
        QFETCH(QString, osVersion);
        QTEST(AppInfo::_fingerprint(device, osVersion), "fingerprint");
    }

    void checksum_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("checksum");
        QTest::newRow("zeros") << QString(32, u'0') << "0000";
        QTest::newRow("all f") << QString(32, u'f') << "01e0"; // 32 * 15 = 480
        QTest::newRow("mixed") << "0123456789abcdef0123456789abcdef" << "00f0";
    }

    void checksum()
    {
        QFETCH(QString, hex);
        QTEST(AppInfo::_checksum(hex), "checksum");
    }

    void unreadableDeviceFallsBack()
    {
        AppInfo info(*m_settings, [] { return std::optional<DeviceInfo>(); }, writeMeta("{}"));
        QTest::ignoreMessage(QtWarningMsg, "read device info failed.");
        info.init();
        QCOMPARE(info.osVersion(), QStringLiteral("unknown"));
        QCOMPARE(info.fingerprint(), QStringLiteral("a146596457fa4b9078f3a5d56090b5f300dd"));
    }

    void thisMachineGivesAStableFingerprint()
    {
        const std::optional<DeviceInfo> device = readDeviceInfo();
        QVERIFY(device);
        QVERIFY(!device->computerName.isEmpty());
        QVERIFY(device->numberOfCores > 0);
        QVERIFY(device->systemMemoryInMegabytes > 0);
        QVERIFY2(AppInfo::osVersionOf(device->operatingSystemVersion), qPrintable(device->operatingSystemVersion));

        AppInfo first(*m_settings, &readDeviceInfo);
        AppInfo second(*m_settings, &readDeviceInfo);
        first.init();
        second.init();
        QVERIFY2(kFingerprintShape.match(first.fingerprint()).hasMatch(), qPrintable(first.fingerprint()));
        QCOMPARE(second.fingerprint(), first.fingerprint());
    }

    void initRunsOnce()
    {
        int reads = 0;
        AppInfo info(*m_settings, [&] { ++reads; return kWindowsDesktop; }, writeMeta("{}"));
        info.init();
        info.init();
        QCOMPARE(reads, 1);
    }

    void meta_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("channel");
        QTest::addColumn<qint64>("channelType");
        QTest::addColumn<bool>("warned");
        QTest::newRow("both") << QByteArray(R"({"channel":7,"channelType":2})") << qint64(7) << qint64(2) << false;
        QTest::newRow("channel only") << QByteArray(R"({"channel":7})") << qint64(7) << qint64(0) << false;
        QTest::newRow("wrong kinds") << QByteArray(R"({"channel":"7","channelType":1.5})") << qint64(1) << qint64(0) << false;
        QTest::newRow("not an object") << QByteArray("[1]") << qint64(1) << qint64(0) << true;
        QTest::newRow("not json") << QByteArray("\xff\xfe") << qint64(1) << qint64(0) << true;
    }

    void meta()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, warned);
        AppInfo info(*m_settings, [] { return kWindowsDesktop; }, writeMeta(json));
        if (warned)
            QTest::ignoreMessage(QtWarningMsg, "read assets meta failed.");
        info.init();
        QTEST(info.channel(), "channel");
        QTEST(info.channelType(), "channelType");
    }

    void packageAndFixedValues()
    {
        AppInfo info(*m_settings, [] { return kWindowsDesktop; }, writeMeta("{}"));
        info.init();
        QCOMPARE(info.version(), QStringLiteral("1.0.0"));
        QVERIFY(!info.versionCode().isEmpty());
        QCOMPARE(info.os(), QStringLiteral("windows"));
        QCOMPARE(info.manufacturer(), QStringLiteral("unknown"));
        QCOMPARE(info.model(), QStringLiteral("unknown"));
    }

    void udidIsStoredAndReloaded()
    {
        {
            AppInfo info(*m_settings, [] { return kWindowsDesktop; }, writeMeta("{}"));
            info.init();
            QCOMPARE(info.udid(), QString());
            QSignalSpy changed(&info, &AppInfo::changed);
            info.updateUdid(QStringLiteral("ud-42"));
            QCOMPARE(changed.count(), 1);
            QCOMPARE(info.udid(), QStringLiteral("ud-42"));
        }
        m_settings.reset(SettingService::init(m_dir.path()));
        QCOMPARE(m_settings->getString(SettingKeys::udid), std::optional(QStringLiteral("ud-42")));
        AppInfo restarted(*m_settings, [] { return kWindowsDesktop; }, writeMeta("{}"));
        restarted.init();
        QCOMPARE(restarted.udid(), QStringLiteral("ud-42"));
    }
};


QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_app_info.moc"
