// Payment and orders against the stand-in back end over HTTP, signed in as the demo user: buying
// and paying on the mock payment page, the user's check before paying and the orders above the
// payment, leaving, the application in the background, a slow query racing the button, a dropped
// check, a cancelled order; the orders in their tabs and paying one again.
#include "await_task.h"
#include "backend_rpc.h"
#include "recording_messenger.h"
#include "test_support.h"

#include "app/app_alert_dialog.h"
#include "app/clipboard.h"
#include "app/loading_dialog.h"
#include "app/pending_value.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/url_opener.h"
#include "controllers/orders_controller.h"
#include "controllers/pay_controller.h"
#include "controllers/plans_controller.h"
#include "controllers/user_plans_controller.h"
#include "platform/url_launcher.h"
#include "rpc/order_proxy.h"
#include "rpc/user_proxy.h"
#include "services/user_service.h"
#include "services/vpn_service.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kDemoUser = 10001;
constexpr qint64 kProYearly = 6; // PRO 年付, 30000 cents
constexpr std::chrono::milliseconds kInterval{300};
const QString kQuery = QStringLiteral("/api/v1/orders/query");

class RecordingLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        launched << url.toString();
        return true;
    }
    QStringList launched;
};
} // namespace

class TestPayBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<AppAlertDialog> m_alerts;
    std::unique_ptr<LoadingDialog> m_loading;
    RecordingMessenger m_messenger;
    RecordingLauncher m_launcher;
    Clipboard m_clipboard;
    std::unique_ptr<UrlOpener> m_links;
    std::unique_ptr<VpnService> m_vpn;
    QStringList m_dialogs; // every named dialog that came on top, in order
    RouteDef m_route;

    BackendProcess &backend() { return *m_fx.backend; }

    PurchaseGate::Deps gate()
    {
        return {.vpn = *m_vpn, .alerts = *m_alerts, .loading = *m_loading, .messenger = m_messenger,
                .router = *m_router};
    }

    // The application's payment and orders routes, with a short polling interval.
    const RouteDef &route(const QString &name)
    {
        static const RouteDef page{QStringLiteral("Page"), {}, false};
        if (name == QStringLiteral("/pay")) {
            m_route = {QStringLiteral("PayPage"),
                       [this](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &args) {
                           const KivoRpcContext &rpc = *m_fx.rpc;
                           UserService &users = *m_users;
                           r.put(new PayController(
                                     {
                                         .query = [&rpc](const QString &no, bool force) {
                                             return OrderProxy(rpc).query(no, force);
                                         },
                                         .updatePlans = [&users] { return users.updatePlans(); },
                                         .alerts = *m_alerts,
                                         .router = *m_router,
                                         .links = *m_links,
                                         .messenger = m_messenger,
                                         .interval = kInterval,
                                     },
                                     args, uid),
                                 uid);
                           return QVariantMap();
                       },
                       true};
            return m_route;
        }
        if (name == PayController::kOrdersRoute) {
            m_route = {QStringLiteral("OrdersPage"),
                       [this](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &) {
                           r.put(new OrdersController({.rpc = *m_fx.rpc, .gate = gate()}), uid);
                           return QVariantMap();
                       },
                       false};
            return m_route;
        }
        return page;
    }

    void signIn(qint64 user)
    {
        const SessionGrant grant = awaitTask(UserProxy(*m_fx.rpc).login(QString::number(user), QStringLiteral("kivo1234")));
        m_fx.session->setToken(grant.token, grant.id);
    }

    int queries() { return backend().requestCount(kQuery); }
    QStringList routes() const
    {
        QStringList names;
        for (const RouteEntry &entry : m_router->stack())
            names << (entry.dialog ? QStringLiteral("dialog:") : QString()) + entry.name;
        return names;
    }
    QString dialog() const { return m_router->isDialogOnTop() ? m_router->currentDialogName() : QString(); }
    void press(bool ok) { m_alerts->press(m_router->topUid(), ok); }
    PayController *pay() const { return m_registry->find<PayController>(); }
    QString tradeNo() const { return pay()->payment().outTradeNo; }

    // Buys PRO yearly from the plans screen: the payment screen opens.
    void buy()
    {
        PlansController plans({.rpc = *m_fx.rpc, .settings = *m_fx.settings, .gate = gate()}, QString());
        QVERIFY(awaitTask(plans._load(false)) == false);
        Plan pro;
        for (const Plan &p : plans.plans())
            if (p.id == kProYearly)
                pro = p;
        QCOMPARE(awaitTask(plans._buy(pro, 0)).outcome, PurchaseGate::Outcome::Paying);
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/pay"));
        QVERIFY(pay());
    }

    // The user pays on the mock payment page (its button posts the form).
    void payOnThePage(const QString &tradeNo)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_fx.backendUrl() + QStringLiteral("/pay/") + tradeNo));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = network.post(request, QByteArray());
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("付款成功")));
        reply->deleteLater();
    }

    // No query reaches the server for a few intervals.
    void noMoreQueries()
    {
        const int before = queries();
        QTest::qWait(int(3 * kInterval.count()));
        QCOMPARE(queries(), before);
    }

    qint64 userLevel() { return backend().control(QStringLiteral("user?id=") + QString::number(kDemoUser), {}, "GET")
                              .toObject().value("level").toInteger(); }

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
        m_router = std::make_unique<Router>(*m_registry, [this](const QString &name) -> const RouteDef & {
            return route(name);
        });
        m_alerts = std::make_unique<AppAlertDialog>(*m_router);
        m_loading = std::make_unique<LoadingDialog>(*m_router, m_messenger);
        m_messenger = RecordingMessenger();
        m_launcher.launched.clear();
        m_links = std::make_unique<UrlOpener>(*m_router, m_launcher, m_clipboard, m_messenger);
        m_vpn = std::make_unique<VpnService>(*m_fx.settings, VpnService::Modes(), nullptr);
        m_dialogs.clear();
        connect(m_router.get(), &Router::stackChanged, this, [this] {
            const QString name = m_router->isDialogOnTop() ? m_router->currentDialogName() : QString();
            if (!name.isEmpty() && (m_dialogs.isEmpty() || m_dialogs.last() != name))
                m_dialogs << name;
        });
        m_router->replaceAll(QStringLiteral("/home"));
        m_router->push(QStringLiteral("/plans"));
        backend().control(QStringLiteral("requests"), {}, "DELETE");
    }

    void cleanup()
    {
        m_registry->clear();
        TestSupport::flushEvents();
        m_router.reset();
        m_vpn.reset();
    }

    // Bought, paid on the page: the next check finds it within one interval and shows the
    // success; "查看套餐" leaves home with the user's plans above it.
    void buyAndPayOnThePage()
    {
        buy();
        QCOMPARE(pay()->name(), QStringLiteral("PRO 年付"));
        QCOMPARE(pay()->amountText(), QStringLiteral("¥300.00"));
        QCOMPARE(pay()->caption(), QStringLiteral("請使用支付寶掃碼支付"));
        QVERIFY(m_launcher.launched.isEmpty());
        QVERIFY(pay()->codeText().endsWith(QStringLiteral("/pay/") + tradeNo()));

        QElapsedTimer paid;
        payOnThePage(tradeNo());
        paid.start();
        QTRY_COMPARE_WITH_TIMEOUT(dialog(), PayController::kPaidTitle, int(2 * kInterval.count()));
        QVERIFY(paid.elapsed() < 2 * kInterval.count());
        QCOMPARE(userLevel(), qint64(1));
        QVERIFY(std::any_of(m_users->plans().cbegin(), m_users->plans().cend(),
                            [](const UserPlan &p) { return p.type == 1; }));
        press(false); // 查看套餐
        QTRY_COMPARE(routes(), (QStringList{"/home", "/personal/plans"}));
        noMoreQueries();
    }

    // An upgrade from the user plans screen, paid on the page: after "查看套餐" the card of the
    // upgraded plan reads PREMIUM.
    void upgradeAndPayOnThePage()
    {
        m_router->push(PayController::kUserPlansRoute);
        UserPlansController plans({.rpc = *m_fx.rpc, .users = *m_users, .gate = gate()});
        QVERIFY(awaitTask(m_users->updatePlans(true)));
        const UserPlanCard::Upgrade offer = plans.cards().at(0).upgrades.value(0);
        QCOMPARE(offer.button, QStringLiteral("升級PREMIUM"));
        QCOMPARE(awaitTask(plans._onUpgrade(1, offer.upgradeType, offer.amount)).outcome, PurchaseGate::Outcome::Paying);
        QCOMPARE(pay()->name(), QStringLiteral("升級套餐PREMIUM"));
        QCOMPARE(pay()->amountText(), QStringLiteral("¥15.00"));
        payOnThePage(tradeNo());
        QTRY_COMPARE_WITH_TIMEOUT(dialog(), PayController::kPaidTitle, int(2 * kInterval.count()));
        press(false); // 查看套餐
        QTRY_COMPARE(routes(), (QStringList{"/home", "/personal/plans"}));
        QVERIFY(awaitTask(m_users->updatePlans(true)));
        const UserPlanCard card = plans.cards().at(0);
        QCOMPARE(card.name, QStringLiteral("PREMIUM"));
        QVERIFY(card.inUse);
        QVERIFY(card.upgrades.isEmpty()); // nothing above PREMIUM
    }

    // The payment map as the server shapes it: a payment page opens at once; no code text: the
    // address is encoded.
    void paymentStyles_data()
    {
        QTest::addColumn<QJsonObject>("style");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("appButton");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("code"); // "data": the payment address
        QTest::newRow("page, alipay")
            << QJsonObject{{"paymentChannel", "alipay"}, {"paymentType", "h5"}, {"qrData", QJsonValue()}}
            << "請在瀏覽器或APP中完成支付" << "使用支付寶APP付款" << true << "data";
        QTest::newRow("code, wechatpay, no qrData")
            << QJsonObject{{"paymentChannel", "wechatpay"}, {"paymentType", "native"}, {"omit", QJsonArray{"qrData"}}}
            << "請使用微信掃碼支付" << "" << false << "data";
        QTest::newRow("code, unionpay, own code text")
            << QJsonObject{{"paymentChannel", "unionpay"}, {"paymentType", "qrcode"}, {"qrData", "https://qr.95516.com/x1"}}
            << "請使用手機PAY、雲閃付或銀行APP掃碼支付" << "" << false << "https://qr.95516.com/x1";
    }
    void paymentStyles()
    {
        QFETCH(QJsonObject, style);
        QFETCH(QString, code);
        QFETCH(bool, opened);
        backend().control(QStringLiteral("payment"), style);
        buy();
        QTEST(pay()->caption(), "caption");
        QTEST(pay()->appButton(), "appButton");
        const QString data = pay()->payment().data;
        QCOMPARE(m_launcher.launched, opened ? QStringList{data} : QStringList());
        QCOMPARE(pay()->codeText(), code == QStringLiteral("data") ? data : code);
    }

    // "已完成付款" before paying: the pending dialog; its button puts the orders above the
    // payment; back at the payment, polling goes on; the leave question stays on "取消" and on
    // dismissal; "確定" leaves and no query follows.
    void pendingOrdersAndLeaving()
    {
        buy();
        QPointer<PayController> payment = pay();
        payment->checkOrder();
        QTRY_COMPARE(dialog(), PayController::kPendingTitle);
        QVERIFY(!payment->checking());
        press(false); // 查看訂單
        QCOMPARE(routes(), (QStringList{"/home", "/plans", "/pay", "/personal/orders"}));
        auto *orders = m_registry->find<OrdersController>();
        QVERIFY(orders);
        QVERIFY(awaitTask(orders->_load(false)));
        QVERIFY(std::any_of(orders->paying().cbegin(), orders->paying().cend(),
                            [&](const Order &o) { return o.name == QStringLiteral("PRO 年付") && o.amount == 30000; }));
        m_router->pop();
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/pay"));
        const int before = queries();
        QTRY_VERIFY(queries() >= before + 2);

        payment->requestLeave();
        QCOMPARE(dialog(), PayController::kLeaveTitle);
        press(false);
        payment->requestLeave();
        m_alerts->dismiss(m_router->topUid()); // Escape
        TestSupport::flushEvents();
        QCOMPARE(routes(), (QStringList{"/home", "/plans", "/pay"}));
        QVERIFY(payment->polling());

        payment->requestLeave();
        press(true);
        QTRY_COMPARE(routes(), (QStringList{"/home", "/plans"}));
        TestSupport::flushEvents();
        QVERIFY(payment.isNull());
        noMoreQueries();
    }

    // Paid while the application is in the background: no query until it returns, then one,
    // which finds it paid.
    void paidInTheBackground()
    {
        buy();
        pay()->onApplicationStateChanged(Qt::ApplicationHidden);
        const int before = queries();
        payOnThePage(tradeNo());
        noMoreQueries();
        QVERIFY(!m_router->isDialogOnTop());
        pay()->onApplicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(dialog(), PayController::kPaidTitle);
        QCOMPARE(queries(), before + 1);
        noMoreQueries();
    }

    // A slow silent check under way when the user presses the button and the order gets paid:
    // the success stands, no pending dialog comes after it.
    void slowCheckRacesTheButton()
    {
        backend().control(QStringLiteral("latency"), QJsonObject{{"method", "orders.query"}, {"ms", 1500}});
        buy();
        QTRY_COMPARE(queries(), 1); // a tick's query, held by the server
        pay()->checkOrder();
        QVERIFY(pay()->checking());
        backend().control(QStringLiteral("pay_order"), QJsonObject{{"out_trade_no", tradeNo()}});
        QTRY_COMPARE_WITH_TIMEOUT(dialog(), PayController::kPaidTitle, 5000);
        QTRY_VERIFY(!pay()->checking());
        QCOMPARE(m_dialogs, QStringList{PayController::kPaidTitle});
        QCOMPARE(queries(), 1);
    }

    // The check on return does not get through: polling still goes on and finds the payment.
    void droppedResumeCheck()
    {
        buy();
        pay()->onApplicationStateChanged(Qt::ApplicationHidden);
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "orders.query"}, {"drop", true}});
        const int before = queries();
        pay()->onApplicationStateChanged(Qt::ApplicationActive);
        // The HTTP layer sends one call at most four times over dropped connections: more
        // requests than that are later ticks.
        QTRY_VERIFY(queries() > before + 4);
        QVERIFY(pay()->polling());
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "orders.query"}, {"clear", true}});
        QVERIFY(!m_router->isDialogOnTop());
        QCOMPARE(m_messenger.networkNotices, 0);
        payOnThePage(tradeNo());
        QTRY_COMPARE(dialog(), PayController::kPaidTitle);
    }

    void closedOrderStopsPolling_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("cancelled") << 3;
        QTest::newRow("refunded") << 4;
    }
    void closedOrderStopsPolling()
    {
        QFETCH(int, state);
        buy();
        backend().control(QStringLiteral("order_state"), QJsonObject{{"out_trade_no", tradeNo()}, {"state", state}});
        QTRY_VERIFY(!pay()->polling());
        QVERIFY(!m_router->isDialogOnTop());
        noMoreQueries();
        pay()->checkOrder();
        QTRY_COMPARE(dialog(), PayController::kPendingTitle);
    }

    void ordersInTabs()
    {
        m_router->push(PayController::kOrdersRoute);
        auto *orders = m_registry->find<OrdersController>();
        PendingValue *loading = orders->load(false);
        QTRY_VERIFY(loading->finished());
        QVERIFY(loading->hasValue());
        QCOMPARE(orders->orders().size(), 6);
        QList<qint64> states;
        for (const Order &o : orders->orders())
            states << o.state;
        QCOMPARE(states, (QList<qint64>{1, 1, 2, 4, 3, 5})); // newest first, as the server lists them
        QCOMPARE(orders->paying().size(), 2);
        QCOMPARE(orders->paid().size(), 1);
        QCOMPARE(orders->cancelled().size(), 1);
        QCOMPARE(orders->orders().at(3).stateString(), QStringLiteral("已退款"));
        QCOMPARE(orders->orders().at(5).stateString(), QString());
        QCOMPARE(orders->paying().first().name, QStringLiteral("PRO 月付"));
        QCOMPARE(orders->paying().last().name, QStringLiteral("PREMIUM 月付"));
        QCOMPARE(orders->paidList().size(), 1);
        QCOMPARE(OrdersController::createdText(QVariant::fromValue(orders->paid().first())),
                 orders->paid().first().createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    void noOrders()
    {
        signIn(10003);
        m_router->push(PayController::kOrdersRoute);
        auto *orders = m_registry->find<OrdersController>();
        QVERIFY(awaitTask(orders->_load(true)));
        QVERIFY(orders->orders().isEmpty());
        QVERIFY(orders->paid().isEmpty() && orders->paying().isEmpty() && orders->cancelled().isEmpty());
    }

    // Paying an order again: refusals get their notices; otherwise the payment opens with the
    // order's name and, when the answer lacks it, the order's amount.
    void repay_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("unpaid") << "unpaid" << QStringList();
        QTest::newRow("cancelled: cannot be paid") << "cancelled" << QStringList{OrdersController::kCannotPay};
        QTest::newRow("no such order") << "missing" << QStringList{OrdersController::kNotFound};
    }
    void repay()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, notices);
        backend().control(QStringLiteral("payment"), QJsonObject{{"paymentChannel", "alipay"}, {"paymentType", "qrcode"},
                                                                 {"omit", QJsonArray{"amount"}}});
        m_router->push(PayController::kOrdersRoute);
        auto *orders = m_registry->find<OrdersController>();
        QVERIFY(awaitTask(orders->_load(false)));
        Order order = orders->paying().last(); // the 10-minute-old PREMIUM 月付
        if (which == QStringLiteral("cancelled"))
            order = orders->cancelled().first();
        if (which == QStringLiteral("missing"))
            order.id = 99999;
        const PurchaseGate::Result result = awaitTask(orders->_buy(order));
        QCOMPARE(m_messenger.shown, notices);
        const bool paying = notices.isEmpty();
        QCOMPARE(result.outcome, paying ? PurchaseGate::Outcome::Paying : PurchaseGate::Outcome::Refused);
        QCOMPARE(m_router->currentRoute(), paying ? QStringLiteral("/pay") : PayController::kOrdersRoute);
        if (!paying)
            return;
        QCOMPARE(pay()->name(), QStringLiteral("PREMIUM 月付"));
        QCOMPARE(pay()->payment().amount, order.amount);
        QCOMPARE(pay()->amountText(), QStringLiteral("¥58.00"));
    }

    // Orders, then a payment above them, then orders again (the pending dialog's way): each
    // orders screen keeps its own controller and list.
    void stackedOrdersScreens()
    {
        m_router->push(PayController::kOrdersRoute);
        QPointer<OrdersController> first = m_registry->find<OrdersController>();
        QVERIFY(awaitTask(first->_load(false)));
        QVERIFY(awaitTask(first->_buy(first->paying().first())).outcome == PurchaseGate::Outcome::Paying);
        m_router->push(PayController::kOrdersRoute);
        TestSupport::flushEvents();
        QPointer<OrdersController> second = m_registry->find<OrdersController>();
        QVERIFY(first && second && first != second);
        QCOMPARE(first->orders().size(), 6);
        QVERIFY(awaitTask(second->_load(true)));
        m_router->pop();
        m_router->pop();
        TestSupport::flushEvents();
        QVERIFY(!second);
        QVERIFY(first);
        QCOMPARE(m_registry->find<OrdersController>(), first.data());
        QCOMPARE(first->orders().size(), 6);
    }
};

QTEST_MAIN(TestPayBackend) // the clipboard needs the GUI application
#include "tst_pay_backend.moc"
