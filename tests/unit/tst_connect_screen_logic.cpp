// The connect screen's own arithmetic, the website switch rule and the banner feed's refresh rule.
#include "await_task.h"
#include "controllers/banner_feed.h"
#include "controllers/plan_summary.h"
#include "controllers/website_navigator.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kDay = 86400;

Node node(qint64 id, qint64 type)
{
    Node n;
    n.id = id;
    n.type = type;
    return n;
}

UserPlan userPlan(qint64 type, qint64 quota = 0, qint64 used = 0, qint64 state = UserPlan::kStateInForce)
{
    UserPlan p;
    p.type = type;
    p.dataQuota = quota;
    p.dataUsed = used;
    p.state = state;
    return p;
}

QVariantMap banner(int id, const QString &image, const QString &uri = {})
{
    return {{"id", id}, {"imageUri", image}, {"uri", uri}};
}
} // namespace

class TestConnectScreenLogic : public QObject
{
    Q_OBJECT

private slots:
    void remainingData_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("unit");
        QTest::newRow("nothing") << qint64(0) << "0" << "MB";
        QTest::newRow("below a MB") << kMiB - 1 << "0" << "MB";
        QTest::newRow("1023 MB") << 1023 * kMiB << "1023" << "MB";
        QTest::newRow("exactly 2 GB drops .0") << 2048 * kMiB << "2" << "GB";
        QTest::newRow("1.5 GB") << 1536 * kMiB << "1.5" << "GB";
        QTest::newRow("999.9 GB") << qint64(999.9 * 1024) * kMiB << "999.9" << "GB";
        QTest::newRow("from 1000 GB whole") << 1500 * 1024 * kMiB + 700 * kMiB << "1500" << "GB";
        QTest::newRow("negative reads as 0") << qint64(-5) << "0" << "MB";
    }
    void remainingData()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, number);
        QFETCH(QString, unit);
        QCOMPARE(PlanSummary::remainingData(bytes), (PlanSummary::Amount{number, unit}));
    }

    void timeLeft_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("expiresIn"); // seconds from now; 0 = no expiry time
        QTest::addColumn<qint64>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("elapsed");
        QTest::newRow("no end") << qint64(1) << qint64(-1) << qint64(0) << qint64(0) << "無期限" << "" << 0.0;
        QTest::newRow("ended trial") << qint64(4) << kDay << -60LL << qint64(0) << "試用已結束" << "" << 0.0;
        QTest::newRow("ended member") << qint64(1) << 30 * kDay << qint64(0) << qint64(2) << "會員已過期" << "" << 0.0;
        QTest::newRow("29 days, 3 left") << qint64(1) << 29 * kDay << 3 * kDay + 5 << qint64(0) << "" << "3天" << 1 - 3.0 / 29;
        QTest::newRow("month plan, 10 days left") << qint64(1) << 31 * kDay << 10 * kDay + 5 << qint64(0) << "" << "10天" << 20 / 30.0;
        QTest::newRow("year plan, far off") << qint64(2) << 365 * kDay << 200 * kDay << qint64(0) << "" << "200天" << 0.0;
        QTest::newRow("hours") << qint64(4) << kDay << 5 * 3600LL + 10 << qint64(0) << "" << "5小時" << 1 - (5 * 3600.0 + 10) / kDay;
        QTest::newRow("minutes") << qint64(4) << kDay << 59 * 60LL + 30 << qint64(0) << "" << "59分鐘" << 1 - 3570.0 / kDay;
        QTest::newRow("not started: its duration") << qint64(1) << 7 * kDay << qint64(0) << qint64(0) << "" << "7天" << 0.0;
    }
    void timeLeft()
    {
        QFETCH(qint64, type);
        QFETCH(qint64, duration);
        QFETCH(qint64, expiresIn);
        QFETCH(qint64, state);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(double, elapsed);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        UserPlan plan;
        plan.type = type;
        plan.duration = duration;
        plan.state = state;
        if (expiresIn)
            plan.expiresAt = now.addSecs(expiresIn);
        const PlanSummary::TimeLeft left = PlanSummary::timeLeft(plan, now);
        QCOMPARE(left.caption, caption);
        QCOMPARE(left.number + left.unit, text);
        QCOMPARE(left.live, caption.isEmpty());
        QVERIFY2(qAbs(left.elapsed - elapsed) < 0.001, qPrintable(QString::number(left.elapsed)));
    }

    // Which node a website asks to switch to; -1 when none is needed or possible.
    void judgeSwitchNode_data()
    {
        using Plan = std::optional<UserPlan>;
        QTest::addColumn<QList<qint64>>("siteNodes");
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QList<qint64>>("candidates"); // the random choice is among these

        // The node list: 1 plain, 2 PRO, 3 PRO high-speed, 4 PREMIUM; 9 is not in the list.
        QTest::newRow("site without nodes") << QList<qint64>{} << Plan(userPlan(1)) << qint64(0) << QList<qint64>{};
        QTest::newRow("current node suits") << QList<qint64>{1, 2} << Plan(userPlan(1)) << qint64(2) << QList<qint64>{};
        QTest::newRow("switch to a suitable one") << QList<qint64>{1, 2} << Plan(userPlan(1)) << qint64(7)
                                                  << QList<qint64>{1, 2};
        QTest::newRow("nodes not in the list are skipped") << QList<qint64>{9, 2} << Plan(userPlan(1)) << qint64(0)
                                                           << QList<qint64>{2};
        QTest::newRow("only PREMIUM on a PRO plan") << QList<qint64>{4} << Plan(userPlan(1)) << qint64(0)
                                                    << QList<qint64>{};
        QTest::newRow("PREMIUM on a trial") << QList<qint64>{4} << Plan(userPlan(4)) << qint64(0) << QList<qint64>{4};
        QTest::newRow("PRO nodes on a free plan") << QList<qint64>{2, 3} << Plan(userPlan(0)) << qint64(0)
                                                  << QList<qint64>{};
        QTest::newRow("no plan") << QList<qint64>{1} << Plan() << qint64(0) << QList<qint64>{};
        QTest::newRow("ended plan") << QList<qint64>{1} << Plan(userPlan(1, 0, 0, UserPlan::kStateEnded))
                                    << qint64(0) << QList<qint64>{};
        QTest::newRow("high-speed data used up") << QList<qint64>{3, 1} << Plan(userPlan(1, 100, 100)) << qint64(0)
                                                 << QList<qint64>{1};
        QTest::newRow("high-speed data left") << QList<qint64>{3} << Plan(userPlan(1, 100, 99)) << qint64(0)
                                              << QList<qint64>{3};
    }
    void judgeSwitchNode()
    {
        QFETCH(QList<qint64>, siteNodes);
        QFETCH(std::optional<UserPlan>, plan);
        QFETCH(qint64, current);
        QFETCH(QList<qint64>, candidates);
        const QHash<qint64, Node> nodesMap{{1, node(1, 0)}, {2, node(2, 1)}, {3, node(3, 2)}, {4, node(4, 3)}};
        Website site;
        site.nodes = siteNodes;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<int> bounds;
        for (int pick = 0; pick < qMax<qsizetype>(1, candidates.size()); ++pick) {
            const qint64 chosen = WebsiteNavigator::_judgeSwithNode(site, nodesMap, plan, current, now,
                                                                    [&](int bound) {
                                                                        bounds << bound;
                                                                        return pick;
                                                                    });
            QCOMPARE(chosen, candidates.isEmpty() ? qint64(-1) : candidates.at(pick));
        }
        // Uniform among the kept ones: the bound is their number.
        for (const int bound : bounds)
            QCOMPARE(bound, int(candidates.size()));
    }

    // Same list: no rebuild (the carousel keeps its page); a different one: one rebuild.
    void bannerRefresh()
    {
        QList<QVariantList> answers{{banner(1, "a.png"), banner(2, "b.png", "kivo:///plans")},
                                    {banner(1, "a.png"), banner(2, "b.png", "kivo:///plans")},
                                    {banner(1, "a.png"), banner(2, "b2.png", "kivo:///plans")}};
        int calls = 0;
        BannerFeed feed([&]() -> QCoro::Task<QVariantList> { co_return answers.value(calls++); }, 1h);
        QSignalSpy replaced(&feed, &BannerFeed::bannersReplaced);
        QTRY_COMPARE(replaced.size(), 1); // the fetch on creation
        awaitTask(feed.refresh());
        QCOMPARE(replaced.size(), 1);
        awaitTask(feed.refresh());
        QCOMPARE(replaced.size(), 2);
        QCOMPARE(feed.banners().at(1).toMap().value("imageUri").toString(), QStringLiteral("b2.png"));
    }

    // The refresh timer goes with the view that owns the feed.
    void bannerTimerDiesWithOwner()
    {
        int calls = 0;
        auto owner = std::make_unique<QObject>();
        auto *feed = new BannerFeed([&]() -> QCoro::Task<QVariantList> { ++calls; co_return QVariantList{}; }, 20ms,
                                    owner.get());
        QVERIFY(feed->refreshing());
        QTRY_VERIFY(calls >= 1);
        owner.reset();
        const int before = calls;
        QTest::qWait(100);
        QCOMPARE(calls, before);
    }
};

QTEST_GUILESS_MAIN(TestConnectScreenLogic)
#include "tst_connect_screen_logic.moc"
