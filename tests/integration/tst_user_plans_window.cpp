// The user plans screen in the real window, reached by its route and driven like a user against
// the stand-in back end over the real transport: the demo user's cards as drawn, the upgrade
// sheet, and the payment screen it leads to. The client's start-up (initServices) ends stray
// helpers of the proxy folder, so this test takes the helpers' lock.
#include "app_session.h"
#include "backend_rpc.h"

#include "app/router.h"
#include "controllers/pay_controller.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "util/setting_keys.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
} // namespace

class TestUserPlansWindow : public QObject
{
    Q_OBJECT

    AppSession m_session;

    Router &router() { return m_session.router(); }
    WindowDriver &ui() { return m_session.ui(); }

    static QQuickItem *within(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = within(child, name))
                return found;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_session.startBackend());
        {
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, m_session.baseUrl());
        }
        m_session.backend().control(QStringLiteral("config"), QJsonObject{{"apis", m_session.baseUrl()}});
        QVERIFY(m_session.startClient());
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        router().push(QStringLiteral("/login"));
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("loginPage")));
        ui().type(QStringLiteral("accountInput"), QString::number(kDemoUser));
        ui().type(QStringLiteral("passwordInput"), QStringLiteral("kivo1234"));
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        QCOMPARE(m_session.service<SessionService>().id(), kDemoUser);
        m_session.waitForHomeLoad();
    }

    void cleanupTestCase() { m_session.stop(); }

    void cardsSheetAndPayment()
    {
        router().push(PayController::kUserPlansRoute);
        QTRY_VERIFY(ui().item(QStringLiteral("userPlansPage")));
        QQuickItem *page = ui().item(QStringLiteral("userPlansPage"));
        WindowDriver::waitForTransition(page);
        QQuickItem *pro = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((pro = ui().shown(QStringLiteral("userPlanCard_0"))), 8000);
        QQuickItem *free = ui().shown(QStringLiteral("userPlanCard_1"));
        QVERIFY(free);
        QCOMPARE(within(pro, QStringLiteral("planName"))->property("text").toString(), QStringLiteral("PRO"));
        QCOMPARE(within(free, QStringLiteral("planName"))->property("text").toString(), QStringLiteral("免費"));
        // Only the plan in force is filled, though both are of state 0.
        QCOMPARE(pro->property("border").value<QObject *>()->property("width").toInt(), 0);
        QVERIFY(free->property("border").value<QObject *>()->property("width").toInt() > 0);
        QVERIFY(within(pro, QStringLiteral("resets"))->isVisible());
        QVERIFY(!within(free, QStringLiteral("resets"))->isVisible());

        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = within(pro, QStringLiteral("upgradeButton_2"))) && button->isVisible());
        QCOMPARE(button->property("text").toString(), QStringLiteral("升級PREMIUM"));
        WindowDriver::waitUntilStill(button);
        ui().tap(button);
        // The sheet, a dialog route, slides up into the window and rests there.
        QTRY_VERIFY(router().isDialogOnTop());
        QQuickItem *pay = nullptr;
        QTRY_VERIFY((pay = ui().shown(QStringLiteral("payButton"))));
        QTRY_VERIFY(pay->mapToScene(QPointF(0, pay->height())).y() <= m_session.window()->height());
        WindowDriver::waitUntilStill(pay);
        QCOMPARE(ui().shown(QStringLiteral("sheetTitle"))->property("text").toString(), QStringLiteral("升級為PREMIUM"));
        QCOMPARE(ui().shown(QStringLiteral("sheetPrice"))->property("text").toString(), QStringLiteral("15.00"));
        ui().tap(pay);
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/pay"), 8000);
        auto *payment = m_session.registry().find<PayController>();
        QVERIFY(payment);
        QCOMPARE(payment->name(), QStringLiteral("升級套餐PREMIUM"));
        QCOMPARE(payment->amountText(), QStringLiteral("¥15.00"));
    }
};

QTEST_MAIN(TestUserPlansWindow)
#include "tst_user_plans_window.moc"
