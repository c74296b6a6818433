#include "build_config.h"
#include "dududur/cache.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "util/aes.h"
#include "await_task.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <QTest>

class TestTransportCache : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        settings.reset(SettingService::init(dir->path()));
    }

    void valuesAreEncryptedAndSurviveRestart()
    {
        {
            Cache cache(BuildConfig::cacheAesKey);
            awaitTask(cache.init(*settings));
            awaitTask(cache.set("baseUrl", "http://127.0.0.1:1"));
            const auto stored = settings->getString(u"__cache__:baseUrl");
            QVERIFY(stored && !stored->contains("127.0.0.1"));
            // Its own key: the settings key does not open it.
            QCOMPARE(KivoAES(BuildConfig::settingsAesKey).decrypt(*stored) == std::optional<QString>("http://127.0.0.1:1"), false);
        }
        settings.reset(SettingService::init(dir->path()));
        Cache cache(BuildConfig::cacheAesKey);
        awaitTask(cache.init(*settings));
        QCOMPARE(cache.getSync("baseUrl"), QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(awaitTask(cache.get("baseUrl", {})), QStringLiteral("http://127.0.0.1:1"));
        awaitTask(cache.remove("baseUrl"));
        QCOMPARE(cache.getSync("baseUrl", QStringLiteral("fallback")), QStringLiteral("fallback"));
    }

    void unreadableEntryReadsAsAbsent_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << "%%%not base64%%%";
        QTest::newRow("shorter than an IV") << QString::fromLatin1(QByteArray("short").toBase64());
        // A fixed IV, so that the row is the same every run (garbage passes the checks only by rare chance).
        QTest::newRow("other key") << *KivoAES(BuildConfig::settingsAesKey)
                                           .encryptWithIv("http://x", QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100"));
    }
    void unreadableEntryReadsAsAbsent()
    {
        QFETCH(QString, stored);
        settings->setString(u"__cache__:apis", stored);
        Cache cache(BuildConfig::cacheAesKey);
        awaitTask(cache.init(*settings));
        QCOMPARE(cache.getSync("apis", QStringLiteral("default")), QStringLiteral("default"));
        QCOMPARE(cache.getSync("apis"), std::nullopt);
    }

    void readsBeforeOpeningGiveTheDefault()
    {
        Cache cache(BuildConfig::cacheAesKey);
        QVERIFY(!cache.isOpen());
        QCOMPARE(cache.getSync("dns", QStringLiteral("{}")), QStringLiteral("{}"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingService> settings;
};

QTEST_GUILESS_MAIN(TestTransportCache)
#include "tst_transport_cache.moc"
