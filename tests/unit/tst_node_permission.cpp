#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "user_plans_fixture.h"
#include "app/node_permission.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(std::optional<UserPlan>)
Q_DECLARE_METATYPE(std::optional<Node>)
Q_DECLARE_METATYPE(std::optional<NodeRefusal>)

namespace {
const QDateTime kNow = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
constexpr qint64 kGB = 1073741824;

UserPlan plan(qint64 type, qint64 quota = 0, qint64 used = 0, std::optional<QDateTime> expiresAt = std::nullopt,
              qint64 state = 0)
{
    return UserPlan{.type = type, .duration = 30, .dataQuota = quota, .dataUsed = used, .maxDevices = 3,
                    .expiresAt = expiresAt, .state = state};
}

Node node(qint64 id, qint64 type)
{
    return Node{.id = id, .type = type, .name = QStringLiteral("香港 01"), .region = QStringLiteral("HK"), .nodeId = 7};
}

const NodeRefusal kNoPlan{"無法使用線路", "請購買套餐以使用此線路", "購買套餐"};
const NodeRefusal kTrialOver{"試用已結束", "請購買套餐以繼續使用", "購買套餐"};
const NodeRefusal kMemberOver{"會員已過期", "請購買套餐以繼續使用", "購買套餐"};
const NodeRefusal kNeedPro{"無法使用線路", "請升級PRO套餐以使用此線路", "升級套餐"};
const NodeRefusal kNeedPremium{"無法使用線路", "請升級PREMIUM套餐以使用此線路", "升級套餐"};
const NodeRefusal kDataUsedUp{"高速流量已用完", "請升級更高級別套餐或選擇普通線路", "升級套餐"};
} // namespace

class TestNodePermission : public QObject
{
    Q_OBJECT

private slots:
    void refusal_data()
    {
        QTest::addColumn<std::optional<UserPlan>>("plan");
        QTest::addColumn<std::optional<Node>>("node");
        QTest::addColumn<std::optional<NodeRefusal>>("refusal");
        const std::optional<NodeRefusal> allowed;
        const QDateTime past = kNow.addSecs(-1);
        const QDateTime future = kNow.addDays(1);

        QTest::newRow("no plan, no node") << std::optional<UserPlan>() << std::optional<Node>() << std::optional(kNoPlan);
        QTest::newRow("no plan, ordinary node") << std::optional<UserPlan>() << std::optional(node(3, 0)) << std::optional(kNoPlan);
        QTest::newRow("expired trial, placeholder") << std::optional(plan(4, 0, 0, past)) << std::optional(Node::smartRoute()) << std::optional(kTrialOver);
        QTest::newRow("expired trial, premium node") << std::optional(plan(4, 0, 0, past)) << std::optional(node(3, 3)) << std::optional(kTrialOver);
        QTest::newRow("ended PRO") << std::optional(plan(1, 0, 0, future, 2)) << std::optional(node(3, 0)) << std::optional(kMemberOver);
        QTest::newRow("expired PRO") << std::optional(plan(1, 0, 0, past)) << std::optional<Node>() << std::optional(kMemberOver);
        QTest::newRow("free plan, placeholder") << std::optional(plan(0)) << std::optional(Node::smartRoute()) << allowed;
        QTest::newRow("free plan, no node") << std::optional(plan(0)) << std::optional<Node>() << allowed;
        QTest::newRow("free plan, ordinary node") << std::optional(plan(0)) << std::optional(node(3, 0)) << allowed;
        QTest::newRow("unknown node class is ordinary") << std::optional(plan(0)) << std::optional(node(3, 9)) << allowed;
        QTest::newRow("free plan, PRO node") << std::optional(plan(0)) << std::optional(node(3, 1)) << std::optional(kNeedPro);
        QTest::newRow("LITE plan, PRO high-speed node") << std::optional(plan(5)) << std::optional(node(3, 2)) << std::optional(kNeedPro);
        QTest::newRow("data pack, PRO node") << std::optional(plan(3)) << std::optional(node(3, 1)) << std::optional(kNeedPro);
        QTest::newRow("PRO plan, PRO node") << std::optional(plan(1)) << std::optional(node(3, 1)) << allowed;
        QTest::newRow("PRO plan, premium node") << std::optional(plan(1)) << std::optional(node(3, 3)) << std::optional(kNeedPremium);
        QTest::newRow("PREMIUM plan, premium node") << std::optional(plan(2)) << std::optional(node(3, 3)) << allowed;
        QTest::newRow("trial, premium node") << std::optional(plan(4, 0, 0, future)) << std::optional(node(3, 3)) << allowed;
        QTest::newRow("PREMIUM, quota equal to used, high-speed") << std::optional(plan(2, 10 * kGB, 10 * kGB)) << std::optional(node(3, 2)) << std::optional(kDataUsedUp);
        QTest::newRow("PREMIUM, used over quota, premium") << std::optional(plan(2, kGB, 2 * kGB)) << std::optional(node(3, 3)) << std::optional(kDataUsedUp);
        QTest::newRow("PREMIUM, one byte left") << std::optional(plan(2, kGB, kGB - 1)) << std::optional(node(3, 3)) << allowed;
        QTest::newRow("PREMIUM, no data left, PRO node (not high-speed)") << std::optional(plan(2, kGB, kGB)) << std::optional(node(3, 1)) << allowed;
        QTest::newRow("PRO, no data left, ordinary node") << std::optional(plan(1, kGB, kGB)) << std::optional(node(3, 0)) << allowed;
        QTest::newRow("unlimited quota 0, high-speed") << std::optional(plan(2, 0, 5 * kGB)) << std::optional(node(3, 2)) << allowed;
        QTest::newRow("unlimited quota -1, premium") << std::optional(plan(2, -1, 5 * kGB)) << std::optional(node(3, 3)) << allowed;
        QTest::newRow("trial quota used up, high-speed") << std::optional(plan(4, kGB, kGB, future)) << std::optional(node(3, 2)) << std::optional(kDataUsedUp);
    }
    void refusal()
    {
        QFETCH(std::optional<UserPlan>, plan);
        QFETCH(std::optional<Node>, node);
        QFETCH(std::optional<NodeRefusal>, refusal);
        const std::optional<NodeRefusal> got = nodeRefusal(plan, node, kNow);
        QCOMPARE(got.has_value(), refusal.has_value());
        if (got) {
            QCOMPARE(got->title, refusal->title);
            QCOMPARE(got->content, refusal->content);
            QCOMPARE(got->okLabel, refusal->okLabel);
        }
    }

    void confirmingOpensThePlansScreen_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("nodeType");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("route");
        QTest::newRow("premium node on PRO") << "1|30|0|0|3|null|null|0" << qint64(3) << "無法使用線路" << "/personal/plans";
        QTest::newRow("expired trial") << "4|30|0|0|3|null|2001-01-01 00:00:00.000Z|0" << qint64(0) << "試用已結束" << "/plans";
        QTest::newRow("no plan stored") << "" << qint64(0) << "無法使用線路" << "/plans";
    }
    // The check judges by the stored copy before the plans were fetched, answers false at once
    // and navigates only when the dialog is confirmed.
    void confirmingOpensThePlansScreen()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, nodeType);
        UserPlansFixture f;
        if (!stored.isEmpty())
            f.settings->setUserString(QStringLiteral("current_plan"), stored);
        ServiceRegistry registry;
        Router router(registry);
        AppAlertDialog alerts(router);
        QSignalSpy opened(&router, &Router::dialogOpened);

        QVERIFY(!checkNodePermission(node(3, nodeType), {*f.users, alerts, router}));
        QCOMPARE(opened.size(), 1);
        QTEST(opened.first().at(2).toMap().value("title").toString(), "title");
        alerts.press(opened.first().at(0).toInt(), true);
        QFETCH(QString, route);
        QTRY_COMPARE(router.currentRoute(), route);
        QCOMPARE(router.stack().last().params.value("level"), QVariant(QString()));
    }

    void cancellingStaysPut()
    {
        UserPlansFixture f;
        ServiceRegistry registry;
        Router router(registry);
        AppAlertDialog alerts(router);
        QSignalSpy opened(&router, &Router::dialogOpened);
        QVERIFY(!checkNodePermission(std::nullopt, {*f.users, alerts, router}));
        alerts.press(opened.first().at(0).toInt(), false);
        QTRY_VERIFY(!router.isDialogOnTop());
        QCOMPARE(router.depth(), 0);
    }

    void allowedShowsNothing()
    {
        UserPlansFixture f;
        f.settings->setUserString(QStringLiteral("current_plan"), QStringLiteral("2|30|0|0|3|null|null|0"));
        ServiceRegistry registry;
        Router router(registry);
        AppAlertDialog alerts(router);
        QSignalSpy opened(&router, &Router::dialogOpened);
        QVERIFY(checkNodePermission(node(3, 3), {*f.users, alerts, router}));
        QVERIFY(checkNodePermission(Node::smartRoute(), {*f.users, alerts, router}));
        QCOMPARE(opened.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNodePermission)
#include "tst_node_permission.moc"
