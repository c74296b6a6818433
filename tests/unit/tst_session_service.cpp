#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSessionService : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        settings.reset(SettingService::init(dir->path()));
    }

    void freshInstallIsSignedOut()
    {
        std::unique_ptr<SessionService> session(SessionService::init(*settings));
        QCOMPARE(session->id(), 0);
        QCOMPARE(session->token(), QString());
        QVERIFY(!session->isLogged());
    }

    void restartRestoresSessionAndKeepsTokenOutOfTheFile()
    {
        {
            std::unique_ptr<SessionService> session(SessionService::init(*settings));
            QSignalSpy tokenSpy(session.get(), &SessionService::tokenChanged);
            session->setToken("secret-token-1", 42);
            QVERIFY(session->isLogged());
            QCOMPARE(tokenSpy.count(), 1);
        }
        QFile file(settings->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret-token-1"));

        settings.reset(SettingService::init(dir->path()));
        std::unique_ptr<SessionService> restarted(SessionService::init(*settings));
        QCOMPARE(restarted->id(), 42);
        QCOMPARE(restarted->token(), QStringLiteral("secret-token-1"));
    }

    void setTokenWithoutIdKeepsId()
    {
        std::unique_ptr<SessionService> session(SessionService::init(*settings));
        session->setToken("a", 7);
        session->setToken("b");
        QCOMPARE(session->id(), 7);
        QCOMPARE(settings->getInt(SettingKeys::id), 7);
        QCOMPARE(session->token(), QStringLiteral("b"));
    }

    void clearTokenKeepsId()
    {
        std::unique_ptr<SessionService> session(SessionService::init(*settings));
        session->setToken("a", 7);
        session->clearToken();
        QVERIFY(!session->isLogged());
        QCOMPARE(session->id(), 7);
        QCOMPARE(settings->getInt(SettingKeys::id), 7);
        // Stored as the (encrypted) empty text, not removed.
        QCOMPARE(settings->getCryptString(SettingKeys::token), QString(""));
    }

    void plainTokenOfOlderFileMovesUnderEncryption_data()
    {
        QTest::addColumn<bool>("alsoEncrypted");
        QTest::newRow("only plain") << false;
        QTest::newRow("plain beside encrypted") << true;
    }
    void plainTokenOfOlderFileMovesUnderEncryption()
    {
        QFETCH(bool, alsoEncrypted);
        settings->setInt(SettingKeys::id, 9);
        settings->setString(SettingKeys::token, QStringLiteral("legacy-token"));
        if (alsoEncrypted)
            settings->setCryptString(SettingKeys::token, QStringLiteral("current-token"));

        std::unique_ptr<SessionService> session(SessionService::init(*settings));
        const QString expected = alsoEncrypted ? "current-token" : "legacy-token";
        QCOMPARE(session->token(), expected);
        QCOMPARE(session->id(), 9);
        QCOMPARE(settings->getString(SettingKeys::token), std::nullopt);
        QCOMPARE(settings->getCryptString(SettingKeys::token), expected);
        QFile file(settings->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("legacy-token"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<SettingService> settings;
};

QTEST_GUILESS_MAIN(TestSessionService)
#include "tst_session_service.moc"
