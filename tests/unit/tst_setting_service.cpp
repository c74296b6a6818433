#include "util/setting_keys.h"
#include "services/setting_service.h"

#include <QJsonDocument>
#include <QtTest>
#include <memory>

class TestSettingService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<SettingService> open() { return std::unique_ptr<SettingService>(SettingService::init(m_dir.path())); }
    QString storePath() const { return m_dir.filePath(QStringLiteral("kivo_settings.json")); }
    QString backupPath() const { return m_dir.filePath(QStringLiteral("kivo_settings_backup.json")); }
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static constexpr const char *kPlan = "4|試用|86400|1073741824|0|2024-06-01T00:00:00.000Z|2024-06-02T00:00:00.000Z|0";
    static QList<QStringView> storeKeys()
    {
        using namespace SettingKeys;
        return {id, token, username, email, passwordSet, userLevel, nodeId, nodeName, nodeRegion, nodePort, nodeIconUri,
                proxyMode, darkTheme, udid, currentPlan, u"__cache__:baseUrl"};
    }
    // A store as a signed-in user's client writes it, byte for byte.
    static QByteArray realisticStore()
    {
        static const QByteArray bytes = [] {
            QTemporaryDir dir;
            {
                std::unique_ptr<SettingService> s(SettingService::init(dir.path()));
                using namespace SettingKeys;
                s->setInt(id, 1234);
                s->setString(token, QStringLiteral("tok-3f9a1c"));
                s->setString(username, QStringLiteral("10001"));
                s->setString(email, QStringLiteral("demo@kivo.test"));
                s->setBool(passwordSet, true);
                s->setInt(userLevel, 1);
                s->setUserString(currentPlan, QString::fromUtf8(kPlan));
                s->setInt(nodeId, 4);
                s->setString(nodeName, QStringLiteral("香港 01"));
                s->setString(nodeRegion, QStringLiteral("HK"));
                s->setInt(nodePort, 4433);
                s->setCryptString(nodeIconUri, QStringLiteral("https://img.kivo.test/4.png"));
                s->setInt(proxyMode, 1);
                s->setBool(darkTheme, false);
                s->setString(udid, QStringLiteral("d41d8cd98f00b204"));
                s->setString(u"__cache__:baseUrl", QStringLiteral("q83vEjRWeJAeZmR3iJmqu8zd7v8="));
            }
            QFile file(dir.filePath(QStringLiteral("kivo_settings.json")));
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        return bytes;
    }

private slots:
    void init()
    {
        for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    void valuesSurviveARestart()
    {
        {
            auto s = open();
            QVERIFY(s->setString(u"username", QStringLiteral("小明")));
            QVERIFY(s->setInt(SettingKeys::id, 9007199254740993LL)); // beyond double precision
            QVERIFY(s->setBool(SettingKeys::darkTheme, true));
            QVERIFY(s->setCryptString(SettingKeys::sttGrUrl, QStringLiteral("https://t.me/group")));
        }
        auto s = open();
        QCOMPARE(s->getString(u"username"), std::optional(QStringLiteral("小明")));
        QCOMPARE(s->getInt(SettingKeys::id), std::optional<qint64>(9007199254740993LL));
        QCOMPARE(s->getBool(SettingKeys::darkTheme), std::optional(true));
        QCOMPARE(s->getCryptString(SettingKeys::sttGrUrl), std::optional(QStringLiteral("https://t.me/group")));
        // The encrypted value is not in the file in the clear.
        QFile f(storePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("t.me"));
    }

    void writingNoneRemoves()
    {
        auto s = open();
        s->setString(u"a", QStringLiteral("x"));
        s->setInt(u"b", 5);
        s->setCryptString(u"c", QStringLiteral("y"));
        QVERIFY(s->setString(u"a", std::nullopt));
        QVERIFY(s->setInt(u"b", std::nullopt));
        QVERIFY(s->setCryptString(u"c", std::nullopt));
        QCOMPARE(s->getString(u"a"), std::nullopt);
        QCOMPARE(s->getInt(u"b"), std::nullopt);
        QCOMPARE(s->getCryptString(u"c"), std::nullopt);
        QCOMPARE(s->getString(u"crp:c"), std::nullopt);
        auto reopened = open();
        QCOMPARE(reopened->getString(u"a"), std::nullopt);
    }

    void readsOfTheWrongKindAreNone()
    {
        auto s = open();
        s->setString(u"k", QStringLiteral("12"));
        QCOMPARE(s->getInt(u"k"), std::nullopt);
        QCOMPARE(s->getBool(u"k"), std::nullopt);
    }

    void userScopedKeysFollowId()
    {
        auto s = open();
        s->setInt(SettingKeys::id, 1);
        s->setUserString(SettingKeys::currentPlan, QStringLiteral("plan of 1"));
        QCOMPARE(s->getString(u"1:current_plan"), std::optional(QStringLiteral("plan of 1")));
        s->setInt(SettingKeys::id, 2);
        QCOMPARE(s->getUserString(SettingKeys::currentPlan), std::nullopt);
        s->setUserInt(SettingKeys::latestCoupon, 7);
        QCOMPARE(s->getInt(u"2:latest_coupon"), std::optional<qint64>(7));
        s->setInt(SettingKeys::id, std::nullopt);
        s->setUserInt(SettingKeys::latestCoupon, 3);
        QCOMPARE(s->getInt(u"0:latest_coupon"), std::optional<qint64>(3));
    }

    void handEditedCipherReadsAsNone()
    {
        auto s = open();
        s->setString(u"crp:token", QStringLiteral("%%% not base64 %%%"));
        QCOMPARE(s->getCryptString(u"token"), std::nullopt);
    }

    void brokenStoreIsRestoredFromBackup_data()
    {
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("truncated mid-write") << QByteArray("{\"username\":\"new\",\"id\":4");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not json") << QByteArray("\x00\xff garbage", 10);
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("plain string") << QByteArray("\"text\"");
        QTest::newRow("null") << QByteArray("null");
    }
    void brokenStoreIsRestoredFromBackup()
    {
        QFETCH(QByteArray, broken);
        {
            auto s = open();
            s->setString(u"username", QStringLiteral("kept"));
        }
        open(); // this successful load makes the backup
        writeFile(storePath(), broken);

        auto s = open();
        QCOMPARE(s->getString(u"username"), std::optional(QStringLiteral("kept")));
        // The unreadable file is kept aside, not destroyed.
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("kivo_settings.json.broken-*")});
        QCOMPARE(aside.size(), 1);
        QFile f(m_dir.filePath(aside.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), broken);
    }

    void emptyBackupIsNotUsed()
    {
        writeFile(backupPath(), "{}");
        writeFile(storePath(), "{\"broken");
        auto s = open();
        QCOMPARE(s->getString(u"broken"), std::nullopt);
        // Starts empty and stays usable.
        QVERIFY(s->setString(u"after", QStringLiteral("ok")));
        QCOMPARE(open()->getString(u"after"), std::optional(QStringLiteral("ok")));
    }

    void brokenStoreWithoutBackupStartsEmpty()
    {
        writeFile(storePath(), "not json");
        auto s = open();
        QCOMPARE(s->getString(u"anything"), std::nullopt);
        QVERIFY(s->setBool(u"works", true));
    }

    void unexpectedValueTypesAreDropped()
    {
        writeFile(storePath(), R"({"a":[1],"b":{"x":1},"c":null,"d":1.5,"e":"text","f":7,"g":false})");
        auto s = open();
        QCOMPARE(s->getString(u"e"), std::optional(QStringLiteral("text")));
        QCOMPARE(s->getInt(u"f"), std::optional<qint64>(7));
        QCOMPARE(s->getBool(u"g"), std::optional(false));
        for (auto key : {u"a", u"b", u"c", u"d"}) {
            QCOMPARE(s->getString(key), std::nullopt);
            QCOMPARE(s->getInt(key), std::nullopt);
        }
    }

    // Both files hold the encrypted token: nobody but their owner reads them, also when an
    // earlier release left them readable to all.
    void filesAreForTheirOwnerOnly()
    {
        writeFile(storePath(), R"({"username":"old"})");
        QFile::setPermissions(storePath(), QFile::permissions(storePath()) | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        auto s = open();
        QVERIFY(s->setString(u"username", QStringLiteral("new")));
        writeFile(storePath(), "{\"broken");
        QFile::setPermissions(storePath(), QFile::permissions(storePath()) | QFileDevice::ReadOther);
        open(); // restores from the backup, keeps the broken file aside
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 3);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &name : files)
            QVERIFY2(!(QFile::permissions(m_dir.filePath(name)) & others), qPrintable(name));
    }

    // A store cut short at any byte, or with any byte damaged, never takes the program down or
    // replaces a good backup: it starts with the backup, or with what still loads, which then
    // becomes the backup.
    void damagedStoreAtEveryByte_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("cut"); // else one bit flipped there
        for (int offset = 0; offset < realisticStore().size(); ++offset) {
            QTest::addRow("cut at %d", offset) << offset << true;
            QTest::addRow("bit flipped at %d", offset) << offset << false;
        }
    }
    void damagedStoreAtEveryByte()
    {
        QFETCH(int, offset);
        QFETCH(bool, cut);
        const QByteArray good = realisticStore();
        writeFile(storePath(), good);
        writeFile(backupPath(), good);
        QByteArray damaged = good;
        if (cut)
            damaged.truncate(offset);
        else
            damaged[offset] = char(damaged.at(offset) ^ (1 << (offset % 8)));
        writeFile(storePath(), damaged);
        const bool loads = QJsonDocument::fromJson(damaged).isObject();

        auto s = open();
        for (QStringView key : storeKeys()) {
            s->getString(key);
            s->getInt(key);
            s->getBool(key);
            s->getCryptString(key);
            s->getUserString(key);
        }
        QFile backup(backupPath());
        QVERIFY(backup.open(QIODevice::ReadOnly));
        if (loads) {
            QCOMPARE(backup.readAll(), damaged);
        } else {
            QCOMPARE(backup.readAll(), good);
            QCOMPARE(s->getString(SettingKeys::token), std::optional(QStringLiteral("tok-3f9a1c")));
            QCOMPARE(s->getCryptString(SettingKeys::nodeIconUri), std::optional(QStringLiteral("https://img.kivo.test/4.png")));
            QCOMPARE(s->getUserString(SettingKeys::currentPlan), std::optional(QString::fromUtf8(kPlan)));
        }
    }

    void backupIsACopyOfTheLastGoodStore()
    {
        {
            auto s = open();
            s->setString(u"v", QStringLiteral("1"));
        }
        open();
        QFile store(storePath()), backup(backupPath());
        QVERIFY(store.open(QIODevice::ReadOnly) && backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), store.readAll());
    }
};

QTEST_GUILESS_MAIN(TestSettingService)
#include "tst_setting_service.moc"
