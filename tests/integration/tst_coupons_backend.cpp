// The coupons screen's controller against the stand-in back end over HTTP, signed in as the demo
// user: the three tabs from the screen's own load, and the highest coupon id counted as announced
// per user, which the next check for new coupons then asks from.
#include "await_task.h"
#include "backend_rpc.h"
#include "rpc_client_stack.h"
#include "test_support.h"

#include "app/pending_value.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/coupons_controller.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "util/app_info.h"
#include "util/setting_keys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
constexpr qint64 kOtherUser = 10002;

QJsonObject entry(qint64 state, qint64 expiresIn, const QString &discount = QStringLiteral("500"), qint64 type = 0)
{
    return QJsonObject{{"type", type}, {"discount", discount}, {"state", state}, {"expiresIn", expiresIn}};
}

QList<qint64> idsOf(const QList<Coupon> &list)
{
    QList<qint64> out;
    for (const Coupon &c : list)
        out << c.id;
    return out;
}
} // namespace

class TestCouponsBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;
    std::unique_ptr<CouponsController> m_coupons;

    BackendProcess &backend() { return *m_fx.backend; }

    QList<qint64> seed(const QJsonArray &coupons, qint64 user = kDemoUser)
    {
        QList<qint64> ids;
        for (const QJsonValue &id : backend().control(QStringLiteral("user_coupons"),
                                                      QJsonObject{{"id", user}, {"coupons", coupons}})
                                        .toArray())
            ids << id.toInteger();
        return ids;
    }

    // The screen's load, waited for.
    bool load()
    {
        PendingValue *pending = m_coupons->load(true);
        return QTest::qWaitFor([pending] { return pending->finished(); }, 10000) && pending->hasValue();
    }

    void signIn(qint64 user)
    {
        const SessionGrant grant = awaitTask(UserProxy(*m_fx.rpc).login(QString::number(user), QStringLiteral("kivo1234")));
        m_fx.session->setToken(grant.token, grant.id);
        m_fx.settings->setInt(SettingKeys::id, user);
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
        m_fx.settings->setUserInt(SettingKeys::latestCoupon, std::nullopt);
        m_coupons = std::make_unique<CouponsController>(CouponsController::Deps{*m_fx.rpc, *m_fx.settings});
        backend().control(QStringLiteral("requests"), {}, "DELETE");
    }

    void cleanup()
    {
        m_coupons.reset();
        TestSupport::flushEvents();
    }

    // The seeded coupons of the demo user land in their tabs, every one of them somewhere.
    void seededCouponsInTheirTabs()
    {
        QSignalSpy changed(m_coupons.get(), &CouponsController::couponsChanged);
        QVERIFY(load());
        QCOMPARE(changed.size(), 1);
        QVERIFY(!m_coupons->coupons().isEmpty());
        for (const Coupon &c : m_coupons->coupons())
            QCOMPARE(c.state, Coupon::kUnused);
        for (const Coupon &c : m_coupons->used())
            QCOMPARE(c.state, Coupon::kUsed);
        for (const Coupon &c : m_coupons->expired())
            QVERIFY(c.state == Coupon::kExpired || c.state == Coupon::kInvalid);
        const QJsonArray asked = backend().control(QStringLiteral("requests?path=/api/v1/coupons/list"), {}, "GET").toArray();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].toObject().value("form").toObject().value("unfilter").toString(), QStringLiteral("1"));
    }

    void failedLoadIsTheScreensError()
    {
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "coupons.list"}, {"code", -500}, {"times", 1}});
        PendingValue *pending = m_coupons->load(true);
        QVERIFY(QTest::qWaitFor([pending] { return pending->finished(); }, 10000));
        QVERIFY(!pending->hasValue());
        QVERIFY(pending->failure());
    }

    // Highest id relative to what is stored: above it is stored, below or nothing leaves it.
    void latestCouponStored_data()
    {
        QTest::addColumn<int>("coupons");  // how many to seed
        QTest::addColumn<int>("storedOffset"); // stored = highest seeded id + this
        QTest::addColumn<int>("expectOffset");
        QTest::newRow("higher than stored: stored") << 3 << -20 << 0;
        QTest::newRow("lower than stored: kept") << 3 << 20 << 20;
        QTest::newRow("none listed: kept") << 0 << 0 << 0;
    }
    void latestCouponStored()
    {
        QFETCH(int, coupons);
        QFETCH(int, storedOffset);
        QFETCH(int, expectOffset);
        QJsonArray list;
        for (int i = 0; i < coupons; ++i)
            list << entry(i == 1 ? 1 : 0, 86400);
        const QList<qint64> ids = seed(list);
        const qint64 highest = ids.isEmpty() ? 100 : *std::max_element(ids.begin(), ids.end());
        m_fx.settings->setUserInt(SettingKeys::latestCoupon, highest + storedOffset);
        QVERIFY(load());
        QCOMPARE(m_fx.settings->getUserInt(SettingKeys::latestCoupon), std::optional<qint64>(highest + expectOffset));
    }

    // Each user keeps a value of their own, and the next check asks from it.
    void latestCouponPerUserThenChecked()
    {
        const QList<qint64> ids = seed({entry(0, 86400), entry(2, -60)});
        const qint64 highest = *std::max_element(ids.begin(), ids.end());
        signIn(kOtherUser);
        m_fx.settings->setUserInt(SettingKeys::latestCoupon, 7);
        signIn(kDemoUser);
        QVERIFY(load());
        QCOMPARE(m_fx.settings->getUserInt(SettingKeys::latestCoupon), std::optional<qint64>(highest));

        std::unique_ptr<UserService> users(UserService::init(*m_fx.settings, *m_fx.rpc));
        backend().control(QStringLiteral("requests"), {}, "DELETE");
        QVERIFY(awaitTask(users->checkCoupons()).isEmpty());
        const QJsonArray asked = backend().control(QStringLiteral("requests?path=/api/v1/coupons/check"), {}, "GET").toArray();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].toObject().value("form").toObject().value("coupon_id").toString(), QString::number(highest));

        signIn(kOtherUser);
        QCOMPARE(m_fx.settings->getUserInt(SettingKeys::latestCoupon), std::optional<qint64>(7));
    }

    // The three tabs, and the orders the server's texts give: used newest first, expired latest first.
    void tabsAndOrders()
    {
        const auto used = [](qint64 updatedIn) {
            QJsonObject o = entry(1, 86400);
            o["updatedIn"] = updatedIn;
            return o;
        };
        const QList<qint64> ids = seed({entry(0, 3 * 3600, "90", 1), used(-100), used(-10), entry(2, -100, "90", 1),
                                        entry(3, -50), entry(7, 86400)});
        QVERIFY(load());
        QCOMPARE(idsOf(m_coupons->coupons()), (QList<qint64>{ids[0]}));
        QCOMPARE(idsOf(m_coupons->used()), (QList<qint64>{ids[2], ids[1]}));
        QCOMPARE(idsOf(m_coupons->expired()), (QList<qint64>{ids[4], ids[3]}));
    }

    // "使用" opens the plans screen above the coupons screen; going back finds the coupons
    // screen's own controller with its tabs as they were, and it leaves with its route.
    void plansAboveKeepTheCouponsScreen()
    {
        RpcClientStack stack;
        stack.connectTo(m_fx.backendUrl());
        stack.openSettings();
        ServiceRegistry registry;
        registry.put(stack.appInfo.release());
        registry.put(stack.session.release());
        registry.put(stack.settings.release());
        Router router(registry, RouteTable::lookup);
        router.replaceAll(QStringLiteral("/startup"));
        router.push(QStringLiteral("/personal/coupons"));
        QPointer<CouponsController> coupons = registry.find<CouponsController>();
        QVERIFY(coupons);
        const QList<Coupon> list{Coupon{.id = 1, .state = Coupon::kUnused}, Coupon{.id = 2, .state = Coupon::kUsed}};
        coupons->_couponSort(list);

        router.push(QStringLiteral("/plans"));
        router.pop();
        QCOMPARE(registry.find<CouponsController>(), coupons.data());
        QCOMPARE(coupons->coupons(), QList<Coupon>{list[0]});
        QCOMPARE(coupons->used(), QList<Coupon>{list[1]});

        router.pop();
        TestSupport::flushEvents();
        QVERIFY(coupons.isNull());
        registry.clear();
    }
};

QTEST_GUILESS_MAIN(TestCouponsBackend)
#include "tst_coupons_backend.moc"
