#include "await_task.h"
#include "rpc/jrpc_error.h"
#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "user_plans_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kStoredKey = QStringLiteral("1:current_plan");

QJsonObject coupon(qint64 id)
{
    return {{QStringLiteral("id"), id},          {QStringLiteral("type"), 1},
            {QStringLiteral("state"), 0},        {QStringLiteral("title"), QStringLiteral("八折")},
            {QStringLiteral("discount"), "80"},  {QStringLiteral("updatedAt"), "2025-01-01 00:00:00"},
            {QStringLiteral("expiresAt"), "2099-01-01 00:00:00"}, {QStringLiteral("amount"), 0}};
}
} // namespace

class TestUserService : public QObject
{
    Q_OBJECT

private slots:
    void currentPlanIsFirstInForce_data()
    {
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<int>("current"); // index, -1 for none
        QTest::newRow("no plans") << QList<int>{} << -1;
        QTest::newRow("waiting then in force") << QList<int>{1, 0} << 1;
        QTest::newRow("two in force: the first") << QList<int>{0, 0} << 0;
        QTest::newRow("only ended") << QList<int>{2, 2} << -1;
        QTest::newRow("ended, waiting, in force") << QList<int>{2, 3, 0} << 2;
    }
    void currentPlanIsFirstInForce()
    {
        QFETCH(QList<int>, states);
        QFETCH(int, current);
        UserPlansFixture f;
        QJsonArray plans;
        for (int i = 0; i < states.size(); ++i)
            plans << UserPlansFixture::plan(i, states[i]); // the type tells the plans apart
        f.answerPlans(plans);
        QSignalSpy redraws(f.users.get(), &UserService::plansChanged);

        QVERIFY(awaitTask(f.users->updatePlans()));
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(f.users->plans().size(), states.size());
        const std::optional<UserPlan> plan = f.users->currentPlan();
        QCOMPARE(plan.has_value(), current >= 0);
        if (plan)
            QCOMPARE(plan->type, current);
        // The stored copy follows the current plan.
        const std::optional<QString> stored = f.settings->getString(kStoredKey);
        QCOMPARE(stored.has_value(), current >= 0);
        if (plan)
            QCOMPARE(*stored, plan->toString());
    }

    void storedPlanRemovedWhenNoneInForce()
    {
        UserPlansFixture f;
        f.answerPlans({UserPlansFixture::plan(1, 0)});
        awaitTask(f.users->updatePlans());
        QVERIFY(f.settings->getString(kStoredKey));
        f.answerPlans({UserPlansFixture::plan(1, 2)});
        awaitTask(f.users->updatePlans());
        QVERIFY(!f.settings->getString(kStoredKey));
        QVERIFY(!f.users->currentPlanWithCache());
    }

    void unchangedStoredPlanIsNotRewritten()
    {
        UserPlansFixture f;
        f.answerPlans({UserPlansFixture::plan(2, 0, 1000, 10)});
        awaitTask(f.users->updatePlans());
        QSignalSpy writes(f.settings.get(), &SettingService::changed);
        awaitTask(f.users->updatePlans());
        QVERIFY(!writes.contains(QVariantList{kStoredKey}));
    }

    void upgradeOffersOnlyWithUpgradeAndCurrentPlan()
    {
        UserPlansFixture f;
        f.answerPlans({UserPlansFixture::plan(1, 0)});
        const QJsonArray offers{QJsonObject{{QStringLiteral("type"), 2}, {QStringLiteral("amount"), 1500}}};
        f.answer("/api/v2/users/upgrade", QJsonObject{{QStringLiteral("upgradeInfo"), QJsonObject{{"1", offers}}}});

        QSignalSpy offersChanged(f.users.get(), &UserService::upgradeOptionsChanged);
        awaitTask(f.users->updatePlans());
        QCOMPARE(f.server.requestCount("/api/v2/users/upgrade"), 0);
        awaitTask(f.users->updatePlans(true));
        QCOMPARE(f.users->upgradeOptions().value(1), (QList<UpgradeOption>{{2, 1500}}));
        QCOMPARE(offersChanged.size(), 1);
        QCOMPARE(f.users->property("upgradeOptions").toMap(),
                 (QVariantMap{{"1", QVariantList{QVariantMap{{"type", 2}, {"amount", 1500}}}}}));
        // The same offers again: nothing to redraw.
        awaitTask(f.users->updatePlans(true));
        QCOMPARE(offersChanged.size(), 1);

        // A refresh without offers leaves them.
        f.answerPlans({UserPlansFixture::plan(1, 2)});
        awaitTask(f.users->updatePlans());
        QCOMPARE(f.users->upgradeOptions().size(), 1);
        // Without a current plan the offers are not asked for, and the old ones are dropped:
        // they belong to a plan no longer in force.
        awaitTask(f.users->updatePlans(true));
        QCOMPARE(f.server.requestCount("/api/v2/users/upgrade"), 2);
        QVERIFY(f.users->upgradeOptions().isEmpty());
        QCOMPARE(offersChanged.size(), 2);
    }

    void failedUpgradeKeepsPlansAndStoredCopy()
    {
        UserPlansFixture f;
        f.answerPlans({UserPlansFixture::plan(1, 0)});
        awaitTask(f.users->updatePlans());
        const QString before = *f.settings->getString(kStoredKey);

        f.answerPlans({UserPlansFixture::plan(2, 0)});
        f.fail("/api/v2/users/upgrade", 500);
        QVERIFY_THROWS_EXCEPTION(JrpcError, awaitTask(f.users->updatePlans(true)));
        QCOMPARE(f.users->currentPlan()->type, 2);
        QCOMPARE(*f.settings->getString(kStoredKey), before);
    }

    void plansErrorPassesToCaller()
    {
        UserPlansFixture f;
        f.fail("/api/v2/users/plans", 503);
        QVERIFY_THROWS_EXCEPTION(JrpcError, awaitTask(f.users->updatePlans()));
    }

    void currentPlanWithCacheReadsStoredCopy_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("expired");
        QTest::newRow("nothing stored") << QVariant() << false << false;
        QTest::newRow("in force, no expiry") << QVariant("1|30|0|0|3|null|null|0") << true << false;
        QTest::newRow("ended") << QVariant("1|30|0|0|3|null|null|2") << false << false;
        QTest::newRow("seven fields") << QVariant("1|30|0|0|3|null|0") << false << false;
        QTest::newRow("damaged number") << QVariant("x|30|0|0|3|null|null|0") << false << false;
        QTest::newRow("expired in the past") << QVariant("4|30|0|0|3|null|2001-01-01 00:00:00.000Z|0") << true << true;
    }
    void currentPlanWithCacheReadsStoredCopy()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, found);
        QFETCH(bool, expired);
        UserPlansFixture f;
        if (stored.isValid())
            f.settings->setString(kStoredKey, stored.toString());
        const std::optional<UserPlan> plan = f.users->currentPlanWithCache();
        QCOMPARE(plan.has_value(), found);
        if (plan)
            QCOMPARE(plan->hasExpired(), expired);
    }

    void storedPlanBelongsToItsUser()
    {
        UserPlansFixture f;
        f.answerPlans({UserPlansFixture::plan(1, 0)});
        awaitTask(f.users->updatePlans());
        f.users->reset();
        QVERIFY(f.users->currentPlanWithCache());
        f.session->setToken(QStringLiteral("token-2"), 2);
        QVERIFY(!f.users->currentPlanWithCache());
    }

    void updateAppliesOnlyGivenKeysAndStoresAll()
    {
        UserPlansFixture f;
        f.users->update({{"username", "10001"}, {"inviteCode", "ABC"}, {"passwordSet", true}, {"level", 2}});
        QSignalSpy redraws(f.users.get(), &UserService::profileChanged);

        f.users->update({{"email", "a@kivo.test"}});
        QCOMPARE(f.users->email(), "a@kivo.test");
        QCOMPARE(f.users->username(), "10001");
        QCOMPARE(f.users->inviteCode(), "ABC");
        QVERIFY(f.users->passwordSet());
        QCOMPARE(f.users->level(), 2);
        QCOMPARE(redraws.size(), 1);

        // The profile is there at the next start.
        f.restart();
        QCOMPARE(f.users->email(), "a@kivo.test");
        QCOMPARE(f.users->level(), 2);
        QVERIFY(f.users->passwordSet());
    }

    void updateStoresEveryProfileField()
    {
        UserPlansFixture f;
        f.users->update({{"email", "a@kivo.test"}});
        QCOMPARE(f.settings->getString(SettingKeys::username), std::optional<QString>(""));
        QCOMPARE(f.settings->getString(SettingKeys::inviteCode), std::optional<QString>(""));
        QCOMPARE(f.settings->getString(SettingKeys::inviterCode), std::optional<QString>(""));
        QCOMPARE(f.settings->getBool(SettingKeys::passwordSet), std::optional<bool>(false));
        QCOMPARE(f.settings->getInt(SettingKeys::userLevel), std::optional<qint64>(-1));
    }

    void freshStoreHasDefaults()
    {
        UserPlansFixture f;
        QCOMPARE(f.users->username(), QString());
        QCOMPARE(f.users->passwordSet(), false);
        QCOMPARE(f.users->level(), -1);
        QVERIFY(f.users->plans().isEmpty());
    }

    void resetForgetsProfilePlansAndOffers()
    {
        UserPlansFixture f;
        f.answerPlans({UserPlansFixture::plan(1, 0)});
        f.answer("/api/v2/users/upgrade",
                 QJsonObject{{QStringLiteral("upgradeInfo"),
                              QJsonObject{{"1", QJsonArray{QJsonObject{{"type", 2}, {"amount", 100}}}}}}});
        awaitTask(f.users->updatePlans(true));
        f.users->update({{"username", "10001"}, {"level", 1}, {"passwordSet", true}});

        f.users->reset();
        QCOMPARE(f.users->username(), QString());
        QCOMPARE(f.users->level(), -1);
        QVERIFY(!f.users->passwordSet());
        QVERIFY(f.users->plans().isEmpty());
        // The next user's plan of the same type must not offer this one's upgrades and prices.
        QVERIFY(f.users->upgradeOptions().isEmpty());
        QVERIFY(f.users->property("upgradeOptions").toMap().isEmpty());
        QCOMPARE(f.settings->getInt(SettingKeys::userLevel), std::optional<qint64>(-1));
    }

    void updateInfoAppliesTheAnswer()
    {
        UserPlansFixture f;
        f.answer("/api/v1/users/info", QJsonObject{{"username", "10001"}, {"email", ""}, {"inviteCode", "K1"},
                                                  {"inviterCode", ""}, {"passwordSet", true}, {"level", 1}});
        QVERIFY(awaitTask(f.users->updateInfo()));
        QCOMPARE(f.users->inviteCode(), "K1");
        QCOMPARE(f.settings->getString(SettingKeys::inviteCode), std::optional<QString>("K1"));
    }

    void checkCouponsGivesTheNewOnesAndRemembersTheNewest()
    {
        UserPlansFixture f;
        f.settings->setInt(QStringLiteral("1:latest_coupon"), 7);
        QJsonArray coupons;
        for (int id = 8; id <= 12; ++id)
            coupons << coupon(id);
        f.answer("/api/v1/coupons/check", QJsonObject{{"coupons", coupons}, {"id", 12}});
        const QList<Coupon> fresh = awaitTask(f.users->checkCoupons());
        QVERIFY(f.server.requests().last().body.contains("coupon_id=7"));
        QCOMPARE(fresh.size(), 5);
        QCOMPARE(f.settings->getInt(QStringLiteral("1:latest_coupon")), std::optional<qint64>(12));
    }

    void checkCouponsKeepsAHigherAnnouncedId()
    {
        UserPlansFixture f;
        f.settings->setInt(QStringLiteral("1:latest_coupon"), 12);
        f.answer("/api/v1/coupons/check", QJsonObject{{"coupons", QJsonArray{}}, {"id", 9}});
        QVERIFY(awaitTask(f.users->checkCoupons()).isEmpty());
        QCOMPARE(f.settings->getInt(QStringLiteral("1:latest_coupon")), std::optional<qint64>(12));
    }
};

QTEST_GUILESS_MAIN(TestUserService)
#include "tst_user_service.moc"
