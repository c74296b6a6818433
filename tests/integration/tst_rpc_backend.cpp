#include "app/router.h"
#include "app/service_registry.h"
#include "await_task.h"
#include "backend_rpc.h"
#include "dududur/http_client.h"
#include "rpc/coupon_proxy.h"
#include "rpc/jrpc.h"
#include "rpc/node_proxy.h"
#include "rpc/order_proxy.h"
#include "rpc/plan_proxy.h"
#include "rpc/share_proxy.h"
#include "rpc/system_proxy.h"
#include "rpc/ticket_proxy.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "test_support.h"
#include "app/api.h"
#include "util/app_info.h"
#include "util/messenger.h"
#include "recording_messenger.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {
constexpr qint64 kDemoUser = 10001;
} // namespace

// Every module against the stand-in back end over real HTTP, signed in as the seeded demo user.
class TestRpcBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;

    const KivoRpcContext &ctx() const { return *m_fx.rpc; }

    // The query of the last request the server logged under path.
    QJsonObject lastQuery(const QString &path)
    {
        const QJsonArray log = m_fx.backend->control(
            QStringLiteral("requests?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path)), {}, "GET").toArray();
        return log.isEmpty() ? QJsonObject() : log.last().toObject().value(QStringLiteral("query")).toObject();
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("testing/backend/server.py is absent: the stand-in back end is needed for these tests");
        QVERIFY(m_fx.start());
    }

    void users()
    {
        const UserProxy users(ctx());
        const QString udid = awaitTask(users.udid(m_fx.appInfo->fingerprint()));
        QVERIFY(!udid.isEmpty());
        m_fx.appInfo->updateUdid(udid);
        const SessionGrant session = awaitTask(users.login(QString::number(kDemoUser), QStringLiteral("kivo1234")));
        QCOMPARE(session.id, kDemoUser);
        m_fx.session->setToken(session.token, session.id);

        const QVariantMap info = awaitTask(users.info());
        QVERIFY(info.contains(QStringLiteral("inviteCode")));
        const QList<UserPlan> plans = awaitTask(users.plans());
        QVERIFY(!plans.isEmpty());
        awaitTask(users.upgrade());
        const QList<Device> devices = awaitTask(users.devices(true));
        QVERIFY(std::any_of(devices.begin(), devices.end(), [](const Device &d) { return d.current; }));

        const std::optional<QString> wrong = QStringLiteral("wrong password");
        try {
            awaitTask(users.changePassword(QStringLiteral("kivo1234"), wrong));
            QFAIL("a wrong current password was accepted");
        } catch (const JrpcError &e) {
            QCOMPARE(e.code(), -403);
        }
    }

    void sendCodeForRecoveryCarriesNoSession()
    {
        QVERIFY(m_fx.session->isLogged());
        const UserProxy users(ctx());
        awaitTask(users.sendCode(QStringLiteral("demo@kivo.test"), 1));
        const QJsonObject query = lastQuery(QStringLiteral("/api/v1/users/send_code"));
        QVERIFY(!query.isEmpty());
        QVERIFY(!query.contains(QStringLiteral("id")));
        QVERIFY(!query.contains(QStringLiteral("token")));
        QCOMPARE(query.value(QStringLiteral("os")), QJsonValue(QStringLiteral("windows")));
    }

    void nodes()
    {
        const NodeProxy nodes(ctx());
        const QList<NodeGroup> groups = awaitTask(nodes.list(true));
        QVERIFY(!groups.isEmpty() && !groups[0].items.isEmpty());
        const Node node = groups[0].items[0];
        QCOMPARE(node.group, groups[0].name);
        awaitTask(nodes.recommended());
        const NodeAccess access = awaitTask(nodes.acquire(node));
        QVERIFY2(access.uri.startsWith(QStringLiteral("ssr://")), qPrintable(access.uri));
    }

    void plansAndOrders()
    {
        const QList<Plan> plans = awaitTask(PlanProxy(ctx()).list(true));
        QVERIFY(!plans.isEmpty());
        QVERIFY(!awaitTask(PlanProxy(ctx()).compare()).isEmpty());

        const OrderProxy orders(ctx());
        QVERIFY(!awaitTask(orders.list(true)).isEmpty());
        const auto priced = std::find_if(plans.begin(), plans.end(), [](const Plan &p) { return p.price > 0; });
        QVERIFY(priced != plans.end());
        const QVariantMap payment = awaitTask(orders.create(priced->id, 0));
        const QString outTradeNo = payment.value(QStringLiteral("outTradeNo")).toString();
        QVERIFY(!outTradeNo.isEmpty());
        QCOMPARE(awaitTask(orders.query(outTradeNo, false)), Order::kPaying);
        m_fx.backend->control(QStringLiteral("pay_order"), QJsonObject{{"out_trade_no", outTradeNo}});
        QCOMPARE(awaitTask(orders.query(outTradeNo, true)), Order::kPaid);
    }

    void coupons()
    {
        const CouponProxy coupons(ctx());
        awaitTask(coupons.list(1, true));
        const CouponCheck check = awaitTask(coupons.check(0));
        QVERIFY(check.id >= 0);
    }

    void tickets()
    {
        const TicketProxy tickets(ctx());
        awaitTask(tickets.create(1, QStringLiteral("連不上"), QStringLiteral("詳情")));
        const QList<Ticket> list = awaitTask(tickets.ticketsList(true));
        QVERIFY(!list.isEmpty());
        const QString id = QString::number(list[0].ticketId);
        const QList<TicketResp> replies = awaitTask(tickets.reply(id, QStringLiteral("補充")));
        const Ticket detail = awaitTask(tickets.ticketsDetail(id));
        QCOMPARE(detail.ticketId, list[0].ticketId);
        QVERIFY(detail.responses.size() >= replies.size());
        awaitTask(tickets.close(id));
    }

    void shareAndSystem()
    {
        const QVariantMap info = awaitTask(UserProxy(ctx()).info());
        awaitTask(ShareProxy(ctx()).info(info.value(QStringLiteral("inviteCode")).toString()));

        const SystemProxy system(ctx());
        QVERIFY(awaitTask(system.config()).contains(QStringLiteral("apis")));
        QVERIFY(awaitTask(system.support()).contains(QStringLiteral("email")));
        awaitTask(system.probe(1, HttpCancelToken::create()));
        m_fx.backend->control(QStringLiteral("version"), QJsonObject{{"answer", QJsonValue::Null}});
        QCOMPARE(awaitTask(system.checkVersion()), std::nullopt);
        awaitTask(system.ads());
        awaitTask(system.websites());
        QVERIFY(!awaitTask(system.helps()).isEmpty());
    }

    void expiredSessionEndsOnWelcome()
    {
        ServiceRegistry registry;
        Router router(registry);
        router.replaceAll(QStringLiteral("/startup"));
        RecordingMessenger messenger;
        Api api(registry, router, messenger, *m_fx.settings, *m_fx.session, {});
        m_fx.backend->control(QStringLiteral("expire_session"), QJsonObject{{"id", kDemoUser}});

        const UserProxy users(ctx());
        const std::optional<QVariantMap> info =
            awaitTask(api.requestGuard([&] { return api.sessionGuard([&] { return users.info(); }); }, true));
        QCOMPARE(info, std::nullopt);
        TestSupport::flushEvents();
        QVERIFY(!m_fx.session->isLogged());
        QCOMPARE(router.currentRoute(), QStringLiteral("/welcome"));
        QCOMPARE(messenger.shown, QStringList{Api::kSessionExpiredText});
        QCOMPARE(messenger.networkNotices, 0);
    }
};

QTEST_GUILESS_MAIN(TestRpcBackend)
#include "tst_rpc_backend.moc"
