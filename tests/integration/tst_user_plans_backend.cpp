// The user plans screen's controller against the stand-in back end over HTTP: the demo user's
// cards (only the plan in force in use), an upgrade through to the payment screen, an offer that
// changed on the server meanwhile, the VPN question, a dropped connection, offers of an upgrade
// type without a name, and another user signing in whose plan has no offers.
#include "await_task.h"
#include "backend_rpc.h"
#include "recording_messenger.h"
#include "test_mode.h"
#include "test_support.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/pending_value.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/user_plans_controller.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/currency.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;  // PRO and free, both of state 0
constexpr qint64 kOtherUser = 10002;
const QString kCreateUpgrade = QStringLiteral("/api/v1/orders/create_upgrade");
const QString kUpgradeOffers = QStringLiteral("/api/v2/users/upgrade");
} // namespace

class TestUserPlansBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<AppAlertDialog> m_alerts;
    std::unique_ptr<LoadingDialog> m_loading;
    RecordingMessenger m_messenger;
    QStringList m_vpnLog;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<UserPlansController> m_plans;

    BackendProcess &backend() { return *m_fx.backend; }

    void signIn(qint64 user)
    {
        const SessionGrant grant = awaitTask(UserProxy(*m_fx.rpc).login(QString::number(user), QStringLiteral("kivo1234")));
        m_fx.session->setToken(grant.token, grant.id);
    }

    // Loads as the screen does and waits for the outcome.
    bool load()
    {
        PendingValue *pending = m_plans->load(false);
        if (!QTest::qWaitFor([pending] { return pending->finished(); }, 10000))
            return false;
        return pending->hasValue();
    }

    QJsonArray requests(const QString &path)
    {
        return backend().control(QStringLiteral("requests?path=") + path, {}, "GET").toArray();
    }

    PurchaseGate::Result upgrade(qint64 type, qint64 upgradeType, qint64 amount)
    {
        return awaitTask(m_plans->_onUpgrade(type, upgradeType, amount));
    }

    static QStringList buttons(const UserPlanCard &card)
    {
        QStringList texts;
        for (const UserPlanCard::Upgrade &u : card.upgrades)
            texts << u.button;
        return texts;
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("testing/backend/server.py is absent: the stand-in back end is needed for these tests");
        QVERIFY(m_fx.start());
        m_fx.appInfo->updateUdid(awaitTask(UserProxy(*m_fx.rpc).udid(m_fx.appInfo->fingerprint())));
    }

    void init()
    {
        backend().control(QStringLiteral("reset"));
        signIn(kDemoUser);
        m_users.reset(UserService::init(*m_fx.settings, *m_fx.rpc));
        m_registry = std::make_unique<ServiceRegistry>();
        m_router = std::make_unique<Router>(*m_registry);
        m_alerts = std::make_unique<AppAlertDialog>(*m_router);
        m_loading = std::make_unique<LoadingDialog>(*m_router, m_messenger);
        m_messenger = RecordingMessenger();
        m_vpnLog.clear();
        VpnService::Modes modes;
        modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<TestMode>("http", onState, m_messenger, m_vpnLog);
        };
        m_vpn = std::make_unique<VpnService>(*m_fx.settings, modes, nullptr);
        m_plans = std::make_unique<UserPlansController>(UserPlansController::Deps{
            .rpc = *m_fx.rpc,
            .users = *m_users,
            .gate = {.vpn = *m_vpn, .alerts = *m_alerts, .loading = *m_loading, .messenger = m_messenger,
                     .router = *m_router},
        });
        backend().control(QStringLiteral("requests"), {}, "DELETE");
    }

    void cleanup()
    {
        m_plans.reset();
        m_vpn.reset();
        m_registry->clear();
        TestSupport::flushEvents();
        m_router.reset();
    }

    void demoUserCards()
    {
        QSignalSpy redrawn(m_plans.get(), &UserPlansController::cardsChanged);
        QVERIFY(load());
        // The plans, then the offers: the cards redraw for each.
        QCOMPARE(redrawn.size(), 2);
        QCOMPARE(requests(kUpgradeOffers).size(), 1);
        const QList<UserPlanCard> cards = m_plans->cards();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[0].name, QStringLiteral("PRO"));
        QVERIFY(cards[0].inUse);
        QVERIFY(cards[0].resets.startsWith(QStringLiteral("於 ")));
        QCOMPARE(cards[0].devices, QStringLiteral("3台設備"));
        QCOMPARE(cards[0].usedText, QStringLiteral("已用 12.0GB"));
        QCOMPARE(cards[0].remainingText, QStringLiteral("剩餘 88.0GB / 共 100GB"));
        QCOMPARE(buttons(cards[0]), QStringList{"升級PREMIUM"});
        QCOMPARE(cards[0].upgrades[0].price, QStringLiteral("15.00"));
        // Also of state 0 and unexpired, but not the plan in force.
        QCOMPARE(cards[1].name, QStringLiteral("免費"));
        QVERIFY(!cards[1].inUse);
        QVERIFY(cards[1].resets.isEmpty());
        QCOMPARE(cards[1].expires, QStringLiteral("無期限"));
        QVERIFY(!cards[1].hasLimit);
        QVERIFY(cards[1].upgrades.isEmpty());
    }

    void upgradeToPayment()
    {
        QVERIFY(load());
        const UserPlanCard::Upgrade offer = m_plans->cards()[0].upgrades[0];
        const PurchaseGate::Result result = upgrade(1, offer.upgradeType, offer.amount);
        QCOMPARE(result.outcome, PurchaseGate::Outcome::Paying);
        const QJsonArray created = requests(kCreateUpgrade);
        QCOMPARE(created.size(), 1);
        const QJsonObject form = created[0].toObject().value("form").toObject();
        QCOMPARE(form.value("type").toString(), QStringLiteral("1"));
        QCOMPARE(form.value("upgrade_type").toString(), QStringLiteral("2"));
        QCOMPARE(form.value("amount").toString(), QStringLiteral("1500"));
        QCOMPARE(m_router->currentRoute(), PurchaseGate::kPayRoute);
        const QVariantMap args = m_router->stack().last().args;
        QCOMPARE(args.value("name").toString(), QStringLiteral("升級套餐PREMIUM"));
        QCOMPARE(Currency::toCurrency(args.value("amount").toLongLong()), QStringLiteral("¥15.00"));
        QVERIFY(!args.value("outTradeNo").toString().isEmpty());
        QVERIFY(m_messenger.shown.isEmpty());
    }

    // The client's amount is checked by the server: an old price orders nothing.
    void offerChangedMeanwhile()
    {
        QVERIFY(load());
        backend().control(QStringLiteral("upgrades"), QJsonObject{{"1", QJsonArray{QJsonArray{2, 1800}}}});
        const PurchaseGate::Result result = upgrade(1, 2, 1500);
        QCOMPARE(result.outcome, PurchaseGate::Outcome::Refused);
        QCOMPARE(m_messenger.shown, QStringList{UserPlansController::kNotUpgradable});
        QCOMPARE(m_router->depth(), 0);
        QCOMPARE(m_plans->cards().size(), 2);
    }

    void connectionDropped()
    {
        QVERIFY(load());
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "orders.create_upgrade"}, {"drop", true}});
        const PurchaseGate::Result result = upgrade(1, 2, 1500);
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "orders.create_upgrade"}, {"clear", true}});
        QCOMPARE(result.outcome, PurchaseGate::Outcome::Failed);
        QCOMPARE(m_messenger.networkNotices, 1);
        QVERIFY(m_messenger.shown.isEmpty());
        QCOMPARE(m_router->depth(), 0);
    }

    void vpnUp_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("取消") << false;
        QTest::newRow("斷開並繼續") << true;
    }
    void vpnUp()
    {
        QFETCH(bool, ok);
        QVERIFY(load());
        QVERIFY(QCoro::waitFor(m_vpn->connect(QStringLiteral("ssr://node"), ProxyMode::all)));
        QTRY_VERIFY(m_vpn->isConnected());
        bool done = false;
        PurchaseGate::Result result;
        [](UserPlansController &plans, bool &done, PurchaseGate::Result &result) -> QCoro::Task<> {
            result = co_await plans._onUpgrade(1, 2, 1500);
            done = true;
        }(*m_plans, done, result);
        QTRY_COMPARE(m_router->currentDialogName(), PurchaseGate::kDisconnectTitle);
        QCOMPARE(requests(kCreateUpgrade).size(), 0);
        m_alerts->press(m_router->topUid(), ok);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(requests(kCreateUpgrade).size(), ok ? 1 : 0);
        QCOMPARE(m_vpn->isStopped(), ok);
        QCOMPARE(result.outcome, ok ? PurchaseGate::Outcome::Paying : PurchaseGate::Outcome::Declined);
    }

    void upgradeTypeWithoutAName()
    {
        backend().control(QStringLiteral("upgrades"),
                          QJsonObject{{"1", QJsonArray{QJsonArray{7, 100}, QJsonArray{2, 1500}}}});
        QVERIFY(load());
        QCOMPARE(buttons(m_plans->cards()[0]), QStringList{"升級PREMIUM"});
        QCOMPARE(upgrade(1, 7, 100).outcome, PurchaseGate::Outcome::Declined);
        QCOMPARE(requests(kCreateUpgrade).size(), 0);
    }

    // After the demo user's offers, another user whose only plan is a PRO plan waiting (state 1):
    // no offers are asked for, and the card must not show the demo user's upgrade.
    void anotherUserGetsNoStaleOffers_data()
    {
        QTest::addColumn<bool>("reset"); // as a sign-in does; without it the load alone must drop them
        QTest::newRow("signed in anew") << true;
        QTest::newRow("load alone") << false;
    }
    void anotherUserGetsNoStaleOffers()
    {
        QFETCH(bool, reset);
        QVERIFY(load());
        QCOMPARE(buttons(m_plans->cards()[0]), QStringList{"升級PREMIUM"});
        backend().control(QStringLiteral("user_plans"),
                          QJsonObject{{"id", kOtherUser},
                                      {"plans", QJsonArray{QJsonObject{{"type", 1}, {"state", 1},
                                                                       {"dataQuota", 100LL << 30},
                                                                       {"expiresIn", 10 * 86400}}}}});
        if (reset)
            m_users->reset();
        signIn(kOtherUser);
        backend().control(QStringLiteral("requests"), {}, "DELETE");
        QVERIFY(load());
        QCOMPARE(requests(kUpgradeOffers).size(), 0);
        const QList<UserPlanCard> cards = m_plans->cards();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards[0].name, QStringLiteral("PRO"));
        QVERIFY(!cards[0].expired);
        QVERIFY(!cards[0].inUse);
        QVERIFY(cards[0].upgrades.isEmpty());
    }

    void loadFailsWithTheServer()
    {
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "users.plans"}, {"code", -500}, {"times", 1}});
        QVERIFY(!load());
        QVERIFY(m_plans->cards().isEmpty());
        // The error view's retry.
        QVERIFY(load());
        QCOMPARE(m_plans->cards().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestUserPlansBackend)
#include "tst_user_plans_backend.moc"
