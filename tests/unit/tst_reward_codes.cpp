// The codes of the redeem and inviter-code screens, and where a redeemed reward's "查看" leads
// in the application's route table.
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/inviter_code_controller.h"
#include "controllers/redeem_controller.h"
#include "controllers/redeem_target.h"

#include <QtTest>

Q_DECLARE_METATYPE(RedeemTarget::Kind)

class TestRewardCodes : public QObject
{
    Q_OBJECT

private slots:
    void validator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six, mixed case") << "abc123" << true;
        QTest::newRow("sixteen") << "ABCDEFGH12345678" << true;
        QTest::newRow("digits only") << "202406" << true;
        QTest::newRow("five") << "abc12" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("hyphen") << "abc-123" << false;
        QTest::newRow("leading blank, not trimmed") << " abc123" << false;
        QTest::newRow("trailing blank, not trimmed") << "abc123 " << false;
        QTest::newRow("full-width letters") << "ＡＢＣ１２３" << false;
        QTest::newRow("accented letter") << "abcdé1" << false;
        QTest::newRow("Chinese") << "兌換碼兌換碼" << false;
    }
    void validator()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(RedeemController::validateCode(text), valid ? QString() : QStringLiteral("請輸入有效的兌換碼"));
        QCOMPARE(InviterCodeController::validateCode(text), valid ? QString() : QStringLiteral("請輸入有效的邀請碼"));
    }

    void targets_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<RedeemTarget::Kind>("kind");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("params");
        using K = RedeemTarget::Kind;
        const QVariantMap none;
        QTest::newRow("route name") << "/plans" << K::Route << "/plans" << none;
        QTest::newRow("route name with a query") << "/plans?level=2" << K::Route << "/plans" << QVariantMap{{"level", "2"}};
        QTest::newRow("kivo link") << "kivo:///share" << K::Route << "/share" << none;
        QTest::newRow("kivo link with a query") << "kivo:///plans?level=5" << K::Route << "/plans"
                                                << QVariantMap{{"level", "5"}};
        QTest::newRow("https") << "https://kivo.test/gift" << K::Web << "" << none;
        QTest::newRow("http") << "http://kivo.test/gift" << K::Web << "" << none;
        QTest::newRow("empty") << "" << K::None << "" << none;
        QTest::newRow("unknown route") << "/personal/nowhere" << K::None << "" << none;
        QTest::newRow("kivo link to an unknown route") << "kivo:///nowhere" << K::None << "" << none;
        QTest::newRow("route that needs arguments") << "/pay" << K::None << "" << none;
        QTest::newRow("kivo link that needs arguments") << "kivo:///plans/coupons" << K::None << "" << none;
        QTest::newRow("start-up screen") << "/startup" << K::None << "" << none;
        QTest::newRow("kivo link with a host") << "kivo://plans" << K::None << "" << none;
        QTest::newRow("route name without a slash") << "plans" << K::None << "" << none;
        QTest::newRow("network-path reference") << "//kivo.test/plans" << K::None << "" << none;
        QTest::newRow("other scheme") << "file:///etc/passwd" << K::None << "" << none;
        QTest::newRow("web without a host") << "https:///plans" << K::None << "" << none;
        QTest::newRow("blank around a route") << " /plans" << K::None << "" << none;
    }
    void targets()
    {
        QFETCH(QString, uri);
        QFETCH(RedeemTarget::Kind, kind);
        ServiceRegistry registry;
        const Router router(registry);
        const RedeemTarget target = RedeemTarget::resolve(uri, router);
        QCOMPARE(target.kind, kind);
        QTEST(target.route, "route");
        QTEST(target.params, "params");
        QCOMPARE(target.url, kind == RedeemTarget::Kind::Web ? uri : QString());
    }

    void routerKnowsItsRoutes()
    {
        ServiceRegistry registry;
        const Router router(registry);
        for (const char *name : {"/startup", "/home", "/personal/redeem", "/welcome/inviter_code",
                                 "/personal/inviter_code", "/share", "/pay"})
            QVERIFY2(router.knowsRoute(QString::fromLatin1(name)), name);
        QVERIFY(!router.knowsRoute(QStringLiteral("/personal/nowhere")));
        QVERIFY(!router.knowsRoute(QString()));
    }
};

QTEST_GUILESS_MAIN(TestRewardCodes)
#include "tst_reward_codes.moc"
