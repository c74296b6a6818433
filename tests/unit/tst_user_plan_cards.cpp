// The user plans screen's card for each held plan as a table over plan values and a fixed
// clock: expiry texts, the plan in use and its reset line, the bar and the usage figures, and the
// upgrade buttons with their sheet texts.
#include "controllers/user_plan_card.h"

#include <QtTest>

namespace {
constexpr qint64 kMB = 1024 * 1024;
constexpr qint64 kGB = 1024 * kMB;
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0), Qt::LocalTime);

UserPlan plan(qint64 type, qint64 quota, qint64 used, std::optional<qint64> expiresIn = 10 * 86400,
              qint64 duration = 30 * 86400, qint64 state = 0)
{
    UserPlan p;
    p.type = type;
    p.duration = duration;
    p.dataQuota = quota;
    p.dataUsed = used;
    p.maxDevices = 3;
    p.dataNextResetAt = kNow.addDays(5);
    if (expiresIn)
        p.expiresAt = kNow.addSecs(*expiresIn);
    p.state = state;
    return p;
}

const QString kExpiry = QStringLiteral("2024-06-11 12:00:00");
const QString kResets = QStringLiteral("於 2024-06-06 12:00:00 重置");
} // namespace

class TestUserPlanCards : public QObject
{
    Q_OBJECT

private slots:
    void card_data()
    {
        QTest::addColumn<UserPlan>("plan");
        QTest::addColumn<bool>("current");
        QTest::addColumn<QList<UpgradeOption>>("offers");
        QTest::addColumn<QString>("expires");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("resets");
        QTest::addColumn<bool>("hasLimit");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("usedText");
        QTest::addColumn<QString>("remainingText");
        QTest::addColumn<QStringList>("buttons"); // button|sheet title|price

        const QList<UpgradeOption> premium{{2, 1500}};
        const qint64 nearlyAll = qint64(99.99 * double(kGB));
        QTest::newRow("in use, 99.99 of 100 GB, offer of PREMIUM")
            << plan(1, 100 * kGB, nearlyAll) << true << premium << kExpiry << false << true << kResets << true
            << double(nearlyAll) / double(100 * kGB) << "已用 99.9GB" << "剩餘 10MB / 共 100GB"
            << QStringList{"升級PREMIUM|升級為PREMIUM|15.00"};
        QTest::newRow("quota of 512 MB") << plan(5, 512 * kMB, 0) << true << QList<UpgradeOption>() << kExpiry << false
                                          << true << kResets << true << 0.0 << "已用 0MB" << "剩餘 512MB / 共 512MB"
                                          << QStringList();
        QTest::newRow("half a MB short of 3 GB used")
            << plan(1, 3 * kGB, 3 * kGB - kMB / 2) << true << QList<UpgradeOption>() << kExpiry << false << true
            << kResets << true << double(3 * kGB - kMB / 2) / double(3 * kGB) << "已用 3.0GB" << "剩餘 0MB / 共 3GB"
            << QStringList();
        QTest::newRow("more used than the quota: a full bar")
            << plan(1, 10 * kGB, 12 * kGB) << true << QList<UpgradeOption>() << kExpiry << false << true << kResets
            << true << 1.0 << "已用 12.0GB" << "剩餘 0MB / 共 10GB" << QStringList();
        QTest::newRow("LITE with two offers, in their order")
            << plan(5, 0, 0) << true << QList<UpgradeOption>{{2, 4000}, {1, 1200}} << kExpiry << false << true << kResets
            << false << 0.0 << "" << "" << QStringList{"升級PREMIUM|升級為PREMIUM|40.00", "升級PRO|升級為PRO|12.00"};
        QTest::newRow("offers of upgrade types without a name")
            << plan(1, 0, 0) << true << QList<UpgradeOption>{{7, 100}, {-1, 100}, {0, 900}} << kExpiry << false << true
            << kResets << false << 0.0 << "" << "" << QStringList{"升級LITE|升級為LITE|9.00"};
        QTest::newRow("expired by its time: no buttons, not in use")
            << plan(1, 100 * kGB, 0, -60) << true << premium << "2024-06-01 11:59:00" << true << false << "" << true
            << 0.0 << "已用 0MB" << "剩餘 100.0GB / 共 100GB" << QStringList();
        QTest::newRow("ended (state 2) without a time")
            << plan(1, 0, 0, std::nullopt, 86400, 2) << false << premium << "1天" << true << false << "" << false
            << 0.0 << "" << "" << QStringList();
        QTest::newRow("a second plan of state 0 is not in use")
            << plan(0, 0, 0, std::nullopt, -1) << false << QList<UpgradeOption>() << "無期限" << false << false << ""
            << false << 0.0 << "" << "" << QStringList();
        QTest::newRow("waiting plan (state 1) keeps its buttons")
            << plan(1, 0, 0, std::nullopt, 7200, 1) << false << premium << "2小時" << false << false << "" << false
            << 0.0 << "" << "" << QStringList{"升級PREMIUM|升級為PREMIUM|15.00"};
        QTest::newRow("no expiry, 3000 s") << plan(4, 0, 0, std::nullopt, 3000) << true << QList<UpgradeOption>()
                                            << "50分鐘" << false << true << kResets << false << 0.0 << "" << ""
                                            << QStringList();
        QTest::newRow("no expiry, 90000 s") << plan(4, 0, 0, std::nullopt, 90000) << true << QList<UpgradeOption>()
                                             << "1天" << false << true << kResets << false << 0.0 << "" << ""
                                             << QStringList();
        UserPlan noReset = plan(1, 0, 0);
        noReset.dataNextResetAt.reset();
        QTest::newRow("in use without a reset time") << noReset << true << QList<UpgradeOption>() << kExpiry << false
                                                      << true << "" << false << 0.0 << "" << "" << QStringList();
    }
    void card()
    {
        QFETCH(UserPlan, plan);
        QFETCH(bool, current);
        QFETCH(QList<UpgradeOption>, offers);
        const UserPlanCard card = UserPlanCard::make(plan, current, offers, kNow);
        QCOMPARE(card.name, plan.name());
        QCOMPARE(card.devices, QStringLiteral("3台設備"));
        QTEST(card.expires, "expires");
        QTEST(card.expired, "expired");
        QTEST(card.inUse, "inUse");
        QTEST(card.resets, "resets");
        QTEST(card.hasLimit, "hasLimit");
        QFETCH(double, progress);
        QVERIFY2(qFuzzyCompare(1.0 + card.progress, 1.0 + progress), qPrintable(QString::number(card.progress)));
        QTEST(card.usedText, "usedText");
        QTEST(card.remainingText, "remainingText");
        QStringList buttons;
        for (const UserPlanCard::Upgrade &u : card.upgrades)
            buttons << u.button + '|' + u.sheetTitle + '|' + u.price;
        QTEST(buttons, "buttons");
        // What the pay button sends is the offer itself.
        for (const UserPlanCard::Upgrade &u : card.upgrades)
            QVERIFY(offers.contains(UpgradeOption{u.upgradeType, u.amount}));
    }

    // QML reads the same values by name.
    void mapForQml()
    {
        const QVariantMap map = UserPlanCard::make(plan(1, 100 * kGB, 0), true, {{2, 1500}}, kNow).toMap();
        QCOMPARE(map.value("name").toString(), QStringLiteral("PRO"));
        QCOMPARE(map.value("inUse").toBool(), true);
        const QVariantMap upgrade = map.value("upgrades").toList().value(0).toMap();
        QCOMPARE(upgrade.value("upgradeType").toLongLong(), qint64(2));
        QCOMPARE(upgrade.value("amount").toLongLong(), qint64(1500));
        QCOMPARE(upgrade.value("sheetTitle").toString(), QStringLiteral("升級為PREMIUM"));
    }
};

QTEST_GUILESS_MAIN(TestUserPlanCards)
#include "tst_user_plan_cards.moc"
