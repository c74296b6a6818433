// The support screen's controller against the stand-in back end over HTTP: what each shape of
// the support answer shows and leaves in the store, the stored contacts when the back end cannot
// be reached, the brief cache of the answer, and which optional entries the screen offers.
#include "await_task.h"
#include "backend_rpc.h"

#include "app/pending_value.h"
#include "controllers/home_controller.h"
#include "controllers/support_controller.h"
#include "rpc/cache.h"
#include "rpc/user_proxy.h"
#include "services/user_service.h"
#include "util/setting_keys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
const QString kSupportPath = QStringLiteral("/api/v1/system/support");
const QJsonObject kFull{{"officialUrl", "https://www.kivo.test"},
                        {"groupUrl", "https://t.me/kivo_test"},
                        {"email", "support@kivo.test"},
                        {"onlineEnabled", true}};
using Contacts = SupportController::Contacts;
} // namespace
Q_DECLARE_METATYPE(Contacts)

class TestSupportEndToEnd : public QObject
{
    Q_OBJECT

    BackendRpc m_remote;
    std::unique_ptr<UserService> m_users;
    qint64 m_now = 0; // the response cache's clock
    bool m_onlineRoute = false;

    QJsonValue control(const QString &name, const QJsonValue &body = {})
    {
        return m_remote.backend->control(name, body);
    }
    int supportRequests()
    {
        return int(m_remote.backend->control(QStringLiteral("requests?path=") + kSupportPath, {}, "GET").toArray().size());
    }
    std::unique_ptr<SupportController> controller()
    {
        return std::make_unique<SupportController>(SupportController::Deps{
            .rpc = *m_remote.rpc,
            .settings = *m_remote.settings,
            .users = *m_users,
            .home = nullptr,
            .routeExists = [this](const QString &route) { return m_onlineRoute && route == SupportController::kOnlineRoute; }});
    }
    static Contacts shown(const SupportController &c)
    {
        return {.officialUrl = c.officialUrl(), .groupUrl = c.groupUrl(), .email = c.email(), .onlineEnabled = c.onlineEnabled()};
    }
    // Past the answer's cache and past the ten minutes in which a failure is answered from it.
    void forgetCache() { m_now += JrpcCacheInterceptor::kMaxStale.count() + 1; }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_remote.start());
        m_remote.client->addInterceptor(std::make_shared<JrpcCacheInterceptor>([this] { return m_now; }));
        m_remote.appInfo->updateUdid(awaitTask(UserProxy(*m_remote.rpc).udid(m_remote.appInfo->fingerprint())));
        m_users.reset(UserService::init(*m_remote.settings, *m_remote.rpc));
    }

    void init()
    {
        control(QStringLiteral("reset"));
        forgetCache();
        m_onlineRoute = false;
        for (const QStringView key : {SettingKeys::sttOfUrl, SettingKeys::sttGrUrl, SettingKeys::sttEmail, SettingKeys::sttOlEnabled})
            m_remote.settings->remove(key);
    }

    // Each answer shape: what the screen shows and what is stored (the group address encrypted
    // only). A null answer is a failure: the good copies stored before stay.
    void answers_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<Contacts>("expected");
        const Contacts full{"https://www.kivo.test", "https://t.me/kivo_test", "support@kivo.test", true};
        QJsonObject noGroup = kFull;
        noGroup.remove("groupUrl");
        QJsonObject offline = kFull;
        offline.insert("onlineEnabled", false);
        QTest::newRow("full") << QJsonValue(kFull) << full;
        QTest::newRow("without groupUrl") << QJsonValue(noGroup)
                                          << Contacts{"https://www.kivo.test", "", "support@kivo.test", true};
        QTest::newRow("online disabled") << QJsonValue(offline)
                                         << Contacts{"https://www.kivo.test", "https://t.me/kivo_test", "support@kivo.test", false};
        QTest::newRow("nothing") << QJsonValue(QJsonObject()) << Contacts();
        QTest::newRow("null keeps the stored copies") << QJsonValue(QJsonValue::Null) << full;
        QTest::newRow("a list keeps the stored copies") << QJsonValue(QJsonArray{1}) << full;
    }
    void answers()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(Contacts, expected);
        // Good copies from an earlier visit.
        Contacts{"https://www.kivo.test", "https://t.me/kivo_test", "support@kivo.test", true}.store(*m_remote.settings);
        control(QStringLiteral("support"), QJsonObject{{"answer", answer}});
        auto support = controller();
        QSignalSpy changed(support.get(), &SupportController::contactsChanged);
        QVERIFY(awaitTask(support->_load()));
        QCOMPARE(shown(*support), expected);
        QCOMPARE(changed.count(), expected == Contacts() ? 0 : 1);

        SettingService &settings = *m_remote.settings;
        QCOMPARE(Contacts::stored(settings), expected);
        QCOMPARE(settings.getString(SettingKeys::sttOfUrl), expected.officialUrl);
        QCOMPARE(settings.getBool(SettingKeys::sttOlEnabled), expected.onlineEnabled);
        // Only an encrypted copy of the group address.
        QVERIFY(!settings.getString(SettingKeys::sttGrUrl));
        QCOMPARE(settings.getCryptString(SettingKeys::sttGrUrl), expected.groupUrl);
    }

    // With the back end unreachable (or answering an error), the last stored contacts show.
    void failureShowsTheStoredContacts_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("dropped") << QJsonObject{{"drop", true}};
        QTest::newRow("service error") << QJsonObject{{"code", -500}, {"status", 500}};
    }
    void failureShowsTheStoredContacts()
    {
        QFETCH(QJsonObject, fault);
        auto first = controller();
        QVERIFY(awaitTask(first->_load()));
        const Contacts good = shown(*first);
        QCOMPARE(good.email, QStringLiteral("support@kivo.test"));

        forgetCache();
        fault.insert("method", "system.support");
        control(QStringLiteral("fault"), fault);
        auto second = controller();
        QVERIFY(settledWithValue(second->load(false)));
        QCOMPARE(shown(*second), good);
        QCOMPARE(Contacts::stored(*m_remote.settings), good);
    }

    // A second visit within a minute is answered from the cache.
    void secondVisitWithinAMinuteAsksNothing()
    {
        auto first = controller();
        QVERIFY(awaitTask(first->_load()));
        QCOMPARE(supportRequests(), 1);
        m_now += 59'000;
        auto second = controller();
        QVERIFY(awaitTask(second->_load()));
        QCOMPARE(shown(*second).officialUrl, QStringLiteral("https://www.kivo.test"));
        QCOMPARE(supportRequests(), 1);
        m_now += 2'000;
        auto third = controller();
        QVERIFY(awaitTask(third->_load()));
        QCOMPARE(supportRequests(), 2);
    }

    // The demo back end enables the online service; its entry shows only where a screen exists.
    void onlineEntryNeedsItsRoute_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("routeExists");
        QTest::addColumn<bool>("shown");
        QTest::newRow("enabled, no screen") << true << false << false;
        QTest::newRow("enabled, screen") << true << true << true;
        QTest::newRow("disabled, screen") << false << true << false;
    }
    void onlineEntryNeedsItsRoute()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, routeExists);
        QFETCH(bool, shown);
        QJsonObject answer = kFull;
        answer.insert("onlineEnabled", enabled);
        control(QStringLiteral("support"), QJsonObject{{"answer", answer}});
        m_onlineRoute = routeExists;
        auto support = controller();
        QVERIFY(awaitTask(support->_load()));
        QCOMPARE(support->onlineShown(), shown);
        // Stored as announced either way.
        QCOMPARE(m_remote.settings->getBool(SettingKeys::sttOlEnabled), enabled);
    }

    // The mail link keeps an address with "?" or "&" whole, as the link's path.
    void mailLinkKeepsTheAddressWhole()
    {
        control(QStringLiteral("support"),
                QJsonObject{{"answer", QJsonObject{{"email", "help?cc=x@evil.test&subject=hi@kivo.test"}}}});
        auto support = controller();
        QVERIFY(awaitTask(support->_load()));
        const QUrl link(support->mailLink());
        QCOMPARE(link.scheme(), QStringLiteral("mailto"));
        QVERIFY(!link.hasQuery());
        QCOMPARE(link.path(QUrl::FullyDecoded), QStringLiteral("help?cc=x@evil.test&subject=hi@kivo.test"));
    }

    void cleanupTestCase() { m_users.reset(); }

private:
    static bool settledWithValue(PendingValue *future)
    {
        return future && QTest::qWaitFor([future] { return future->finished(); }, 10000) && future->hasValue();
    }
};

QTEST_GUILESS_MAIN(TestSupportEndToEnd)
#include "tst_support_end_to_end.moc"
