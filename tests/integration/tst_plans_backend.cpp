// The plans screen's controller against the stand-in back end over HTTP, signed in as the demo
// user: tabs and prices with the best coupon, buying with it, the server refusing a coupon used
// meanwhile, a dropped connection, the VPN question, and reloads that fail.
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
#include "controllers/coupons_controller.h"
#include "controllers/plan_texts.h"
#include "controllers/plans_controller.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/setting_keys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
constexpr qint64 kProYearly = 6; // PRO 年付, 30000 cents for 365 days
} // namespace

class TestPlansBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<AppAlertDialog> m_alerts;
    std::unique_ptr<LoadingDialog> m_loading;
    RecordingMessenger m_messenger;
    QStringList m_vpnLog;
    std::unique_ptr<VpnService> m_vpn;
    QVariantList m_comparisonRows;
    std::unique_ptr<PlansController> m_plans;

    BackendProcess &backend() { return *m_fx.backend; }

    std::unique_ptr<PlansController> makeController(const QString &level = QString())
    {
        return std::make_unique<PlansController>(
            PlansController::Deps{
                .rpc = *m_fx.rpc,
                .settings = *m_fx.settings,
                .gate = {.vpn = *m_vpn, .alerts = *m_alerts, .loading = *m_loading, .messenger = m_messenger,
                         .router = *m_router},
                .comparisonRows = [this] { return m_comparisonRows; },
            },
            level);
    }

    // Loads as the screen's first visit does and waits for the outcome.
    static bool load(PlansController &plans, bool force = false)
    {
        PendingValue *pending = plans.load(force);
        if (!QTest::qWaitFor([pending] { return pending->finished(); }, 10000))
            return false;
        return pending->hasValue();
    }

    Plan plan(qint64 id) const
    {
        for (const Plan &p : m_plans->plans()) {
            if (p.id == id)
                return p;
        }
        return Plan();
    }

    QJsonArray requests(const QString &path)
    {
        return backend().control(QStringLiteral("requests?path=") + path, {}, "GET").toArray();
    }

    PurchaseGate::Result buy(const Plan &plan, qint64 couponId)
    {
        return awaitTask(m_plans->_buy(plan, couponId));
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
        const SessionGrant grant = awaitTask(UserProxy(*m_fx.rpc).login(QString::number(kDemoUser), QStringLiteral("kivo1234")));
        m_fx.session->setToken(grant.token, grant.id);
        m_fx.settings->remove(SettingKeys::planCompared);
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
        m_comparisonRows.clear();
        m_plans = makeController();
        backend().control(QStringLiteral("requests"), {}, "DELETE");
    }

    void cleanup()
    {
        m_plans.reset();
        m_vpn.reset();
        TestSupport::flushEvents();
    }

    void demoUserTabsAndPrices()
    {
        QVERIFY(load(*m_plans));
        QCOMPARE(m_plans->planTypesList(), (QVariantList{QVariantMap{{"name", "LITE"}, {"code", "5"}},
                                                         QVariantMap{{"name", "PRO"}, {"code", "1"}},
                                                         QVariantMap{{"name", "PREMIUM"}, {"code", "2"}}}));
        QCOMPARE(m_plans->planType(), QStringLiteral("1"));
        // The purchase list, then the plans.
        const QJsonArray coupons = requests(QStringLiteral("/api/v1/coupons/list"));
        QCOMPARE(coupons.size(), 1);
        QCOMPARE(coupons[0].toObject().value("form").toObject().value("unfilter").toString(), QStringLiteral("0"));
        QCOMPARE(requests(QStringLiteral("/api/v2/plans/list")).size(), 1);

        const Plan pro = plan(kProYearly);
        QCOMPARE(pro.price, qint64(30000));
        const RankCoupons ranked = m_plans->rankedCoupons().value(kProYearly);
        QCOMPARE(ranked.usable.size(), 3);
        const qint64 best = ranked.usable.first().discount;
        QCOMPARE(best, qint64(6000));
        QCOMPARE(m_plans->couponsController().coupons().at(ranked.usable.first().index).title, QStringLiteral("PRO 年付 8 折"));
        QCOMPARE(PlanTexts::priceLine(pro.price, pro.validity), QStringLiteral("¥300.00   ¥24.65/月"));
        QCOMPARE(PlanTexts::priceLine(pro.price - best, pro.validity), QStringLiteral("¥240.00   ¥19.72/月"));
        QCOMPARE(PlanTexts::savedTag(best), QStringLiteral("已減¥60.00"));

        // Looking at the coupons counts as having been told about them.
        qint64 highest = 0;
        for (const Coupon &c : m_plans->couponsController().coupons())
            highest = std::max(highest, c.id);
        QCOMPARE(m_fx.settings->getUserInt(SettingKeys::latestCoupon), std::optional<qint64>(highest));
    }

    void levelPicksTheTab_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("planType");
        QTest::newRow("PREMIUM asked for") << "2" << "2";
        QTest::newRow("LITE asked for") << "5" << "5";
        QTest::newRow("no preference from the access check") << "" << "1";
        QTest::newRow("a type without a tab") << "3" << "1";
    }
    void levelPicksTheTab()
    {
        QFETCH(QString, level);
        m_plans = makeController(level);
        QVERIFY(load(*m_plans));
        QTEST(m_plans->planType(), "planType");
        // A reload keeps the user's tab.
        m_plans->setPlanType(QStringLiteral("5"));
        QVERIFY(load(*m_plans, true));
        QCOMPARE(m_plans->planType(), QStringLiteral("5"));
    }

    void buyWithTheDefaultCoupon()
    {
        QVERIFY(load(*m_plans));
        m_plans->preBuy(kProYearly);
        QCOMPARE(m_plans->couponIndex(), 0);
        const PartCoupon chosen = m_plans->rankedCoupons().value(kProYearly).usable.first();
        const PurchaseGate::Result result = buy(plan(kProYearly), chosen.id);
        QCOMPARE(result.outcome, PurchaseGate::Outcome::Paying);

        const QJsonArray created = requests(QStringLiteral("/api/v1/orders/create"));
        QCOMPARE(created.size(), 1);
        const QJsonObject form = created[0].toObject().value("form").toObject();
        QCOMPARE(form.value("plan_id").toString(), QString::number(kProYearly));
        QCOMPARE(form.value("user_coupon_id").toString(), QString::number(chosen.id));

        QCOMPARE(m_router->currentRoute(), PurchaseGate::kPayRoute);
        const QVariantMap args = m_router->stack().last().args;
        QCOMPARE(args.value("name").toString(), QStringLiteral("PRO 年付"));
        QCOMPARE(args.value("amount").toLongLong(), qint64(24000));
        QCOMPARE(args.value("paymentChannel").toString(), QStringLiteral("alipay"));
        QVERIFY(!args.value("outTradeNo").toString().isEmpty());
        QVERIFY(args.value("data").toString().contains(args.value("outTradeNo").toString()));
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void couponUsedMeanwhile()
    {
        QVERIFY(load(*m_plans));
        const PartCoupon chosen = m_plans->rankedCoupons().value(kProYearly).usable.first();
        // Used elsewhere: the server now holds the demo coupons under new ids, this one used.
        backend().control(QStringLiteral("user_coupons"),
                          QJsonObject{{"id", kDemoUser},
                                      {"coupons", QJsonArray{QJsonObject{{"type", 1}, {"discount", "80"}, {"expiresIn", 3600},
                                                                         {"state", 1}}}}});
        QSignalSpy reloading(m_plans.get(), &PlansController::reloadingChanged);
        const PurchaseGate::Result result = buy(plan(kProYearly), chosen.id);
        QCOMPARE(result.outcome, PurchaseGate::Outcome::Refused);
        QCOMPARE(m_messenger.shown, QStringList{PlansController::kNotFound});
        QVERIFY(m_router->currentRoute() != PurchaseGate::kPayRoute);
        // The reload: busy, then the fresh state without the coupon.
        QVERIFY(m_plans->reloading());
        QTRY_VERIFY(!m_plans->reloading());
        QCOMPARE(reloading.size(), 2);
        QVERIFY(m_plans->future()->hasValue());
        QCOMPARE(requests(QStringLiteral("/api/v2/plans/list")).size(), 2); // the visit's load and the reload
        QVERIFY(m_plans->rankedCoupons().value(kProYearly).usable.isEmpty());
    }

    void connectionDropped()
    {
        QVERIFY(load(*m_plans));
        const QVariantList before = m_plans->plansList();
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "orders.create"}, {"drop", true}});
        const PurchaseGate::Result result = buy(plan(kProYearly), 0);
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "orders.create"}, {"clear", true}});
        QCOMPARE(result.outcome, PurchaseGate::Outcome::Failed);
        QCOMPARE(m_messenger.networkNotices, 1);
        QVERIFY(m_messenger.shown.isEmpty());
        QCOMPARE(m_router->depth(), 0);
        QVERIFY(!m_plans->reloading());
        QCOMPARE(m_plans->plansList(), before);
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
        QVERIFY(load(*m_plans));
        QVERIFY(QCoro::waitFor(m_vpn->connect(QStringLiteral("ssr://node"), ProxyMode::all)));
        QTRY_VERIFY(m_vpn->isConnected());
        bool done = false;
        PurchaseGate::Result result;
        [](PlansController &plans, Plan plan, bool &done, PurchaseGate::Result &result) -> QCoro::Task<> {
            result = co_await plans._buy(std::move(plan), 0);
            done = true;
        }(*m_plans, plan(kProYearly), done, result);
        QTRY_COMPARE(m_router->currentDialogName(), PurchaseGate::kDisconnectTitle);
        // Nothing is ordered while the question is open.
        QCOMPARE(requests(QStringLiteral("/api/v1/orders/create")).size(), 0);
        m_alerts->press(m_router->topUid(), ok);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QCOMPARE(requests(QStringLiteral("/api/v1/orders/create")).size(), ok ? 1 : 0);
        QCOMPARE(m_vpn->isStopped(), ok);
        QCOMPARE(m_vpnLog.contains("http:disconnect"), ok);
        QCOMPARE(result.outcome, ok ? PurchaseGate::Outcome::Paying : PurchaseGate::Outcome::Declined);
    }

    // A failed reload must not leave the screen busy for ever: the error view takes over.
    void failedReloadEndsBusy()
    {
        QVERIFY(load(*m_plans));
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "plans.list"}, {"code", -500}, {"times", 1}});
        m_plans->reloadData();
        QVERIFY(m_plans->reloading());
        PendingValue *reload = m_plans->future();
        QTRY_VERIFY(reload->finished());
        QVERIFY(!m_plans->reloading());
        QVERIFY(!reload->hasValue());
        // The error view's retry loads again.
        QVERIFY(load(*m_plans));
    }

    void onlyTypesWithoutTabs()
    {
        backend().control(QStringLiteral("catalogue"),
                          QJsonObject{{"plans", QJsonArray{QJsonObject{{"id", 9}, {"type", 3}, {"name", "流量包"},
                                                                       {"dataQuota", 50}, {"maxDevices", 0},
                                                                       {"validity", 30}, {"price", 1200}}}}});
        QVERIFY(load(*m_plans));
        QCOMPARE(m_plans->plans().size(), 1);
        QVERIFY(m_plans->planTypes().isEmpty());
        QCOMPARE(m_plans->planType(), QString());
    }

    // The coupons screen's form of the same list: split by state, each part in its order.
    void couponsSplitForTheCouponsScreen()
    {
        const auto entry = [](qint64 state, qint64 expiresIn, qint64 updatedIn) {
            return QJsonObject{{"type", 0}, {"discount", "100"}, {"state", state}, {"expiresIn", expiresIn},
                               {"updatedIn", updatedIn}};
        };
        const QJsonArray ids = backend().control(QStringLiteral("user_coupons"),
                                                 QJsonObject{{"id", kDemoUser},
                                                             {"coupons", QJsonArray{entry(0, 3600, 0), entry(1, 3600, -100),
                                                                                    entry(1, 3600, -10), entry(2, -100, 0),
                                                                                    entry(3, 50, 0), entry(7, 3600, 0)}}})
                                   .toArray();
        CouponsController &coupons = m_plans->couponsController();
        const auto idsOf = [](const QList<Coupon> &list) {
            QList<qint64> out;
            for (const Coupon &c : list)
                out << c.id;
            return out;
        };
        const auto id = [&ids](int i) { return qint64(ids[i].toInt()); };
        m_fx.settings->setUserInt(SettingKeys::latestCoupon, id(5) + 100); // never lowered
        awaitTask(coupons.loadAll(true, 1));
        QCOMPARE(idsOf(coupons.coupons()), (QList<qint64>{id(0)}));
        QCOMPARE(idsOf(coupons.used()), (QList<qint64>{id(2), id(1)}));
        QCOMPARE(idsOf(coupons.expired()), (QList<qint64>{id(4), id(3)}));
        QCOMPARE(m_fx.settings->getUserInt(SettingKeys::latestCoupon), std::optional<qint64>(id(5) + 100));
        // As received for the purchase: every coupon the server sends, in its order.
        m_fx.settings->setUserInt(SettingKeys::latestCoupon, 0);
        awaitTask(coupons.loadAll(true, 0));
        QCOMPARE(idsOf(coupons.coupons()), (QList<qint64>{id(0)}));
        QVERIFY(coupons.used().isEmpty());
        QCOMPARE(m_fx.settings->getUserInt(SettingKeys::latestCoupon), std::optional<qint64>(id(0)));
    }

    void compareOpensByItselfOnce_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("seenBefore");
        QTest::addColumn<int>("requests");
        QTest::newRow("first time with rows") << true << false << 1;
        QTest::newRow("seen on an earlier visit") << true << true << 0;
        QTest::newRow("no rows from the home screen") << false << false << 0;
    }
    void compareOpensByItselfOnce()
    {
        QFETCH(bool, rows);
        QFETCH(bool, seenBefore);
        if (rows)
            m_comparisonRows = {QStringList{"普通線路", "1", "1", "1"}};
        if (seenBefore)
            m_fx.settings->setBool(SettingKeys::planCompared, true);
        QSignalSpy requested(m_plans.get(), &PlansController::compareRequested);
        QVERIFY(load(*m_plans));
        QVERIFY(load(*m_plans, true));
        QTEST(int(requested.size()), "requests");
        if (requested.size() > 0) {
            m_plans->markCompared();
            QCOMPARE(m_fx.settings->getBool(SettingKeys::planCompared), std::optional<bool>(true));
            // The next visit does not open it again.
            auto next = makeController();
            QSignalSpy again(next.get(), &PlansController::compareRequested);
            QVERIFY(load(*next));
            QCOMPARE(again.size(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlansBackend)
#include "tst_plans_backend.moc"
