// The plans screen's rules as tables: money texts, what a coupon is worth on a plan and how a
// plan's coupons rank, which tabs show and which is selected, the card and sheet texts, and the
// compare page's cells.
#include "controllers/coupon_ranking.h"
#include "controllers/plan_tabs.h"
#include "controllers/plan_texts.h"
#include "rpc/plan_proxy.h"
#include "util/currency.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {
const QDateTime kNow = QDateTime(QDate(2024, 6, 1), QTime(12, 0), Qt::LocalTime);

QString at(qint64 secondsFromNow)
{
    return kNow.addSecs(secondsFromNow).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}
const QString kLater = at(7 * 86400);
const QString kEarlier = at(-60);

Coupon coupon(qint64 id, qint64 type, const QString &discount, qint64 minimum = 0, const QString &expiresAt = kLater,
              qint64 state = Coupon::kUnused)
{
    return Coupon{.id = id,
                  .type = type,
                  .state = state,
                  .title = QStringLiteral("coupon %1").arg(id),
                  .discount = discount,
                  .updatedAt = kEarlier,
                  .expiresAt = expiresAt,
                  .amount = minimum};
}

Plan plan(qint64 id, qint64 type, qint64 price = 3000, qint64 validity = 30)
{
    return Plan{.id = id, .type = type, .name = QStringLiteral("plan %1").arg(id), .dataQuota = 100, .maxDevices = 3,
                .validity = validity, .price = price, .label = std::nullopt};
}

QList<qint64> ids(const QList<PartCoupon> &parts)
{
    QList<qint64> list;
    for (const PartCoupon &p : parts)
        list << p.id;
    return list;
}
} // namespace

class TestPlansLogic : public QObject
{
    Q_OBJECT

private slots:
    void currency_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("yuan");
        QTest::newRow("0") << qint64(0) << "¥0.00" << "0.00";
        QTest::newRow("5") << qint64(5) << "¥0.05" << "0.05";
        QTest::newRow("99") << qint64(99) << "¥0.99" << "0.99";
        QTest::newRow("100") << qint64(100) << "¥1.00" << "1.00";
        QTest::newRow("123456789") << qint64(123456789) << "¥1,234,567.89" << "1234567.89";
        QTest::newRow("-5") << qint64(-5) << "-¥0.05" << "-0.05";
        QTest::newRow("-123456") << qint64(-123456) << "-¥1,234.56" << "-1234.56";
        QTest::newRow("smallest 64-bit") << std::numeric_limits<qint64>::min() << "-¥92,233,720,368,547,758.08"
                                         << "-92233720368547758.08";
    }
    void currency()
    {
        QFETCH(qint64, cents);
        QTEST(Currency::toCurrency(cents), "currency");
        QTEST(Currency::s2Y(cents), "yuan");
    }

    void calDiscount_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<Coupon>("coupon");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<qint64>("discount"); // the saving when usable, else the ordering score

        QTest::newRow("amount off above the price: the whole price") << qint64(3000) << coupon(1, 0, "5000") << true
                                                                    << qint64(3000);
        QTest::newRow("amount off below the price") << qint64(3000) << coupon(1, 0, "500") << true << qint64(500);
        QTest::newRow("85 % of 1999 still paid") << qint64(1999) << coupon(1, 1, "85") << true << qint64(299);
        QTest::newRow("05 %: 95 % off") << qint64(2000) << coupon(1, 1, "05") << true << qint64(1900);
        QTest::newRow("00 %: everything off") << qint64(2000) << coupon(1, 1, "00") << true << qint64(2000);
        QTest::newRow("price exactly the minimum") << qint64(1000) << coupon(1, 0, "500", 1000) << true << qint64(500);
        QTest::newRow("price below the minimum") << qint64(999) << coupon(1, 0, "500", 1000) << false
                                                 << qint64(500 - 100000);
        QTest::newRow("expired amount off") << qint64(3000) << coupon(1, 0, "500", 0, kEarlier) << false
                                            << qint64(500 - 100000);
        QTest::newRow("expired percentage") << qint64(3000) << coupon(1, 1, "90", 0, kEarlier) << false << qint64(-90);
        // Scored as discount − 100000 this would be 100000: usable, and chosen by default.
        QTest::newRow("expired 200000-cent coupon") << qint64(300000) << coupon(1, 0, "200000", 0, kEarlier) << false
                                                    << qint64(100000);
        QTest::newRow("used coupon") << qint64(3000) << coupon(1, 0, "500", 0, kLater, Coupon::kUsed) << false
                                     << qint64(500 - 100000);
        QTest::newRow("expired state") << qint64(3000) << coupon(1, 1, "80", 0, kLater, Coupon::kExpired) << false
                                       << qint64(-80);
        QTest::newRow("no longer valid") << qint64(3000) << coupon(1, 0, "300", 0, kLater, Coupon::kInvalid) << false
                                         << qint64(300 - 100000);
        const qint64 unreadable = std::numeric_limits<qint64>::min();
        QTest::newRow("percentage 8.5 is no 100 % off") << qint64(3000) << coupon(1, 1, "8.5") << false << unreadable;
        QTest::newRow("empty percentage") << qint64(3000) << coupon(1, 1, "") << false << unreadable;
        QTest::newRow("percentage 100: nothing off") << qint64(3000) << coupon(1, 1, "100") << false << unreadable;
        QTest::newRow("amount off not a number") << qint64(3000) << coupon(1, 0, "5元") << false << unreadable;
        QTest::newRow("negative amount off") << qint64(3000) << coupon(1, 0, "-500") << false << unreadable;
        QTest::newRow("amount off of nothing") << qint64(3000) << coupon(1, 0, "0") << false << qint64(0);
        QTest::newRow("nothing to take off a free plan") << qint64(0) << coupon(1, 1, "50") << false << qint64(0);
        QTest::newRow("unreadable expiry counts as open") << qint64(3000) << coupon(1, 0, "500", 0, "garbage") << true
                                                          << qint64(500);
        QTest::newRow("any type but 0 is a percentage") << qint64(1000) << coupon(1, 7, "90") << true << qint64(100);
    }
    void calDiscount()
    {
        QFETCH(qint64, price);
        QFETCH(Coupon, coupon);
        const PartCoupon part = CouponRanking::calDiscount(price, coupon, kNow);
        QTEST(part.usable, "usable");
        QTEST(part.discount, "discount");
        QCOMPARE(part.id, coupon.id);
        QCOMPARE(part.expiresAt, coupon.expiresAt);
    }

    void ranking_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<QList<Coupon>>("coupons");
        QTest::addColumn<QList<qint64>>("usable");
        QTest::addColumn<QList<qint64>>("unusable");

        QTest::newRow("best saving first") << qint64(30000)
                                           << QList<Coupon>{coupon(1, 0, "500"), coupon(2, 1, "80"), coupon(3, 0, "300")}
                                           << QList<qint64>{2, 1, 3} << QList<qint64>{};
        QTest::newRow("equal savings: the one ending first")
            << qint64(3000) << QList<Coupon>{coupon(1, 0, "500", 0, at(9 * 86400)), coupon(2, 0, "500", 0, at(86400))}
            << QList<qint64>{2, 1} << QList<qint64>{};
        QTest::newRow("full tie keeps the server order")
            << qint64(3000) << QList<Coupon>{coupon(5, 0, "500"), coupon(4, 0, "500")} << QList<qint64>{5, 4}
            << QList<qint64>{};
        QTest::newRow("expired 500 cents and expired 90 %: the percentage first")
            << qint64(3000) << QList<Coupon>{coupon(1, 0, "500", 0, kEarlier), coupon(2, 1, "90", 0, kEarlier)}
            << QList<qint64>{} << QList<qint64>{2, 1};
        // By the raw scores the big amount-off coupon would sort before the percentage one.
        QTest::newRow("expired 999.99 yuan off still after a percentage")
            << qint64(3000) << QList<Coupon>{coupon(1, 0, "99999", 0, kEarlier), coupon(2, 1, "90", 0, kEarlier)}
            << QList<qint64>{} << QList<qint64>{2, 1};
        QTest::newRow("unusable: larger saving first within a kind, unreadable last")
            << qint64(3000)
            << QList<Coupon>{coupon(1, 1, "8.5"), coupon(2, 1, "90", 0, kEarlier), coupon(3, 1, "70", 0, kEarlier),
                             coupon(4, 0, "300", 5000), coupon(5, 0, "800", 5000)}
            << QList<qint64>{} << QList<qint64>{3, 2, 1, 5, 4};
        QTest::newRow("mixed")
            << qint64(30000)
            << QList<Coupon>{coupon(1, 0, "200000", 0, kEarlier), coupon(2, 0, "500", 0, kLater, Coupon::kUsed),
                             coupon(3, 1, "80"), coupon(4, 1, "100")}
            << QList<qint64>{3} << QList<qint64>{4, 1, 2};
    }
    void ranking()
    {
        QFETCH(qint64, price);
        QFETCH(QList<Coupon>, coupons);
        const RankCoupons ranked = CouponRanking::rank(price, coupons, kNow);
        QTEST(ids(ranked.usable), "usable");
        QTEST(ids(ranked.unusable), "unusable");
        // Each entry points back at its coupon in the list as received.
        for (const QList<PartCoupon> &list : {ranked.usable, ranked.unusable}) {
            for (const PartCoupon &part : list)
                QCOMPARE(coupons.at(part.index).id, part.id);
        }
    }

    void adjustIsPerPlan()
    {
        const QList<Coupon> coupons{coupon(1, 0, "500", 1000), coupon(2, 1, "80", 20000)};
        const auto ranked = CouponRanking::adjust({plan(4, 1, 3000), plan(6, 1, 30000), plan(9, 3, 800)}, coupons, kNow);
        QCOMPARE(ranked.size(), 3);
        QCOMPARE(ids(ranked[4].usable), (QList<qint64>{1}));
        QCOMPARE(ids(ranked[6].usable), (QList<qint64>{2, 1}));
        QCOMPARE(ranked[6].usable.first().discount, qint64(6000));
        QCOMPARE(ids(ranked[9].unusable), (QList<qint64>{2, 1}));
    }

    void planTabs_data()
    {
        QTest::addColumn<QList<qint64>>("types");
        QTest::addColumn<QString>("current"); // the earlier choice or the route's level
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("selected");
        QTest::newRow("PRO and LITE: PRO preferred") << QList<qint64>{1, 5, 1} << "" << QStringList{"LITE", "PRO"} << "1";
        QTest::newRow("PREMIUM only: its tab") << QList<qint64>{2, 2} << "" << QStringList{"PREMIUM"} << "2";
        QTest::newRow("one tab wins over any choice") << QList<qint64>{2} << "1" << QStringList{"PREMIUM"} << "2";
        QTest::newRow("all three in fixed order") << QList<qint64>{2, 1, 5} << "" << QStringList{"LITE", "PRO", "PREMIUM"}
                                                  << "1";
        QTest::newRow("earlier choice kept") << QList<qint64>{2, 1, 5} << "5" << QStringList{"LITE", "PRO", "PREMIUM"}
                                             << "5";
        QTest::newRow("level 2") << QList<qint64>{1, 2} << "2" << QStringList{"PRO", "PREMIUM"} << "2";
        QTest::newRow("choice not on sale: PRO") << QList<qint64>{1, 2} << "5" << QStringList{"PRO", "PREMIUM"} << "1";
        QTest::newRow("no PRO: PREMIUM before LITE") << QList<qint64>{5, 2} << "" << QStringList{"LITE", "PREMIUM"}
                                                     << "2";
        QTest::newRow("a level that is no code") << QList<qint64>{1, 5} << "51" << QStringList{"LITE", "PRO"} << "1";
        QTest::newRow("other types get no tab") << QList<qint64>{0, 3, 4, 5} << "" << QStringList{"LITE"} << "5";
        QTest::newRow("only other types: no tab at all") << QList<qint64>{0, 3, 4} << "1" << QStringList{} << "";
        QTest::newRow("nothing on sale") << QList<qint64>{} << "" << QStringList{} << "";
    }
    void planTabs()
    {
        QFETCH(QList<qint64>, types);
        QFETCH(QString, current);
        QList<Plan> plans;
        for (qint64 type : types)
            plans << plan(plans.size() + 1, type);
        const PlanTabs::Selection selection = PlanTabs::select(plans, current);
        QStringList names;
        for (const PlanTabs::Tab &tab : selection.tabs) {
            names << tab.name;
            QVERIFY(std::any_of(plans.cbegin(), plans.cend(), [&](const Plan &p) { return QString::number(p.type) == tab.code; }));
        }
        QTEST(names, "tabs");
        QTEST(selection.planType, "selected");
    }

    void priceLine_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<qint64>("validity");
        QTest::addColumn<QString>("line");
        QTest::newRow("30 days: no monthly figure") << qint64(3000) << qint64(30) << "¥30.00";
        QTest::newRow("90 days") << qint64(8400) << qint64(90) << "¥84.00   ¥28.00/月";
        QTest::newRow("365 days at 36500") << qint64(36500) << qint64(365) << "¥365.00   ¥30.00/月";
        QTest::newRow("PRO 年付 list price") << qint64(30000) << qint64(365) << "¥300.00   ¥24.65/月";
        QTest::newRow("PRO 年付 after 8折: rounded down") << qint64(24000) << qint64(365) << "¥240.00   ¥19.72/月";
        QTest::newRow("free after a coupon") << qint64(0) << qint64(365) << "¥0.00   ¥0.00/月";
        QTest::newRow("shorter than a month") << qint64(1000) << qint64(7) << "¥10.00";
    }
    void priceLine()
    {
        QFETCH(qint64, price);
        QFETCH(qint64, validity);
        QTEST(PlanTexts::priceLine(price, validity), "line");
    }

    void cardTexts()
    {
        Plan pro = plan(6, 1, 30000, 365);
        pro.name = QStringLiteral("PRO 年付");
        QCOMPARE(PlanTexts::title(pro), QStringLiteral("PRO 年付 - 365天"));
        QCOMPARE(PlanTexts::details(pro), QStringLiteral("贈送100GB高速流量/月\n3台設備"));
        const Plan lite{.id = 2, .type = 5, .name = "LITE", .dataQuota = 50, .maxDevices = 2, .validity = 30, .price = 1800};
        QCOMPARE(PlanTexts::details(lite), QStringLiteral("2台設備"));
        QCOMPARE(PlanTexts::savedTag(6000), QStringLiteral("已減¥60.00"));
        QCOMPARE(PlanTexts::labelWords(QStringLiteral("熱門 推薦")), (QStringList{"熱門", "推薦"}));
        QCOMPARE(PlanTexts::labelWords(QStringLiteral("  尊享   IPLC專線 ")), (QStringList{"尊享", "IPLC專線"}));
        QCOMPARE(PlanTexts::labelWords(QString()), QStringList());
        QCOMPARE(PlanTexts::labelWords(QStringLiteral("   ")), QStringList());
    }

    void couponChoice_data()
    {
        QTest::addColumn<int>("usable");
        QTest::addColumn<qint64>("saving");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("text");
        QTest::newRow("no usable coupon") << 0 << qint64(0) << false << "無可用";
        QTest::newRow("best one chosen") << 3 << qint64(6000) << true << "-¥60.00";
        QTest::newRow("choice cleared") << 2 << qint64(0) << false << "2張可用";
    }
    void couponChoice()
    {
        QFETCH(int, usable);
        QFETCH(qint64, saving);
        QFETCH(bool, chosen);
        QTEST(PlanTexts::couponChoice(usable, saving, chosen), "text");
    }

    void compareCells_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("check");
        const QStringList row{"PRO 線路", "0", "1", "50GB"};
        QTest::newRow("LITE reads column 1") << row << "LITE" << false;
        QTest::newRow("PRO reads column 2") << row << "PRO" << true;
        QTest::newRow("PREMIUM reads column 3") << row << "PREMIUM" << true;
        QTest::newRow("short row: empty cell") << QStringList{"特性", "1"} << "PREMIUM" << false;
        QTest::newRow("feature text only") << QStringList{"特性"} << "LITE" << false;
        QTest::newRow("false") << QStringList{"x", "false", "1", "1"} << "LITE" << false;
        QTest::newRow("null") << QStringList{"x", "null", "1", "1"} << "LITE" << false;
        QTest::newRow("empty") << QStringList{"x", "", "1", "1"} << "LITE" << false;
        QTest::newRow("1") << QStringList{"x", "1", "1", "1"} << "LITE" << true;
    }
    void compareCells()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, tab);
        QTEST(PlanTexts::hasFeature(row, tab), "check");
    }

    // JSON booleans and nulls of the comparison table reach the cells as texts that mean absent.
    void compareFromJson()
    {
        const QJsonArray rows = QJsonDocument::fromJson(R"([["x", false, true, null], ["y", 0, 1]])").array();
        const QList<QStringList> table = PlanProxy::compareTableFrom(rows);
        QCOMPARE(PlanTexts::hasFeature(table[0], "LITE"), false);
        QCOMPARE(PlanTexts::hasFeature(table[0], "PRO"), true);
        QCOMPARE(PlanTexts::hasFeature(table[0], "PREMIUM"), false);
        QCOMPARE(PlanTexts::hasFeature(table[1], "LITE"), false);
        QCOMPARE(PlanTexts::hasFeature(table[1], "PRO"), true);
        QCOMPARE(PlanTexts::hasFeature(table[1], "PREMIUM"), false);
    }

    void columnWidths()
    {
        QCOMPARE(PlanTexts::columnWidth("PREMIUM"), 70);
        QCOMPARE(PlanTexts::columnWidth("PRO"), 32);
        QCOMPARE(PlanTexts::columnWidth("LITE"), 32);
        QCOMPARE(PlanTexts::columnIndex("OTHER"), 2);
    }
};

QTEST_GUILESS_MAIN(TestPlansLogic)
#include "tst_plans_logic.moc"
