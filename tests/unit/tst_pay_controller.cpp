// The payment screen's controller over a scripted order query: its texts, the payment page, the
// checks (one at a time, paid for good, closed orders not polled), the outcome dialogs, leaving,
// and the application going to the background and back.
#include "recording_messenger.h"
#include "test_support.h"

#include "app/app_alert_dialog.h"
#include "app/clipboard.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/url_opener.h"
#include "controllers/pay_controller.h"
#include "models/json_fields.h"
#include "platform/url_launcher.h"
#include "rpc/jrpc_error.h"
#include "util/network_error.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
enum class Reply { State, Rpc, Network, Unreadable };

struct Answer
{
    Reply kind = Reply::State;
    qint64 state = 1;
};

QCoro::Task<qint64> reply(Answer answer)
{
    switch (answer.kind) {
    case Reply::State: break;
    case Reply::Rpc: throw JrpcError(-500);
    case Reply::Network: throw NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused"));
    case Reply::Unreadable: throw ModelTypeError(QStringLiteral("key \"state\": expected an integer"));
    }
    co_return answer.state;
}

// The server side: every query waits until the test answers it, unless an automatic answer is
// set; the plans refresh answers at once as told.
class Server : public QObject
{
    Q_OBJECT
public:
    QList<bool> forces; // the force flag of every query, in order
    std::optional<Answer> automatic;
    Answer plans;       // the plans refresh's outcome (its state is not read)
    int plansRefreshes = 0;

    int open() const { return int(forces.size()) - m_answered; }

    // Answers the oldest open query.
    void answer(Answer answer)
    {
        QVERIFY(open() > 0);
        m_answers.insert(m_answered++, answer);
        emit answered();
    }

    QCoro::Task<qint64> query(bool force)
    {
        const int id = int(forces.size());
        forces << force;
        if (automatic)
            answer(*automatic);
        QPointer<Server> self(this);
        co_await QCoro::sleepFor(1ms); // never answered within the call
        while (self && !m_answers.contains(id))
            co_await qCoro(this, &Server::answered);
        if (!self) // the test that asked is over
            throw NetworkError(NetworkError::Kind::Refused, QStringLiteral("server gone"));
        co_return co_await reply(m_answers.take(id));
    }

    QCoro::Task<bool> refreshPlans()
    {
        ++plansRefreshes;
        const Answer outcome = plans;
        co_await QCoro::sleepFor(1ms);
        co_await reply(outcome);
        co_return true;
    }

signals:
    void answered();

private:
    int m_answered = 0;
    QHash<int, Answer> m_answers;
};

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

const QVariantMap kQrPayment{{"name", "PRO 年付"},
                             {"amount", qint64(24000)},
                             {"paymentChannel", "alipay"},
                             {"paymentType", "qrcode"},
                             {"outTradeNo", "KV20240620000009"},
                             {"data", "https://pay.example.com/KV20240620000009?sign=s3cr3t"},
                             {"qrData", "https://qr.alipay.com/bax01234"}};

QVariantMap with(QVariantMap map, const QString &key, const QVariant &value)
{
    map.insert(key, value);
    return map;
}

QVariantMap without(QVariantMap map, const QString &key)
{
    map.remove(key);
    return map;
}
} // namespace

Q_DECLARE_METATYPE(Answer)

class TestPayController : public QObject
{
    Q_OBJECT

    static constexpr std::chrono::milliseconds kInterval{40};

    // The payment screen above home and plans, its controller made by the route's binding.
    struct Fixture
    {
        ServiceRegistry registry;
        Server server;
        RecordingMessenger messenger;
        RecordingLauncher launcher;
        Clipboard clipboard;
        std::unique_ptr<Router> router;
        std::unique_ptr<AppAlertDialog> alerts;
        std::unique_ptr<UrlOpener> links;
        QPointer<PayController> pay;
        std::chrono::milliseconds interval = kInterval;

        explicit Fixture(const QVariantMap &args = kQrPayment, std::chrono::milliseconds every = kInterval)
            : interval(every)
        {
            router = std::make_unique<Router>(registry, [this](const QString &name) -> const RouteDef & {
                return route(name);
            });
            alerts = std::make_unique<AppAlertDialog>(*router);
            links = std::make_unique<UrlOpener>(*router, launcher, clipboard, messenger);
            router->replaceAll(QStringLiteral("/home"));
            router->push(QStringLiteral("/plans"));
            router->push(QStringLiteral("/pay"), {}, args);
        }
        ~Fixture()
        {
            registry.clear();
            TestSupport::flushEvents();
        }

        const RouteDef &route(const QString &name)
        {
            static const RouteDef page{QStringLiteral("Page"), {}, false};
            if (name != QStringLiteral("/pay"))
                return page;
            m_payRoute = RouteDef{QStringLiteral("PayPage"),
                                  [this](ServiceRegistry &r, int uid, const QVariantMap &, const QVariantMap &args) {
                                      pay = r.put(new PayController(deps(), args, uid), uid);
                                      return QVariantMap();
                                  },
                                  true};
            return m_payRoute;
        }

        PayController::Deps deps()
        {
            return {
                .query = [this](const QString &, bool force) { return server.query(force); },
                .updatePlans = [this] { return server.refreshPlans(); },
                .alerts = *alerts,
                .router = *router,
                .links = *links,
                .messenger = messenger,
                .interval = interval,
            };
        }

        QStringList routes() const
        {
            QStringList names;
            for (const RouteEntry &entry : router->stack())
                names << (entry.dialog ? QStringLiteral("dialog:") : QString()) + entry.name;
            return names;
        }
        QString dialog() const { return router->isDialogOnTop() ? router->currentDialogName() : QString(); }
        void press(bool ok) { alerts->press(router->topUid(), ok); }

        RouteDef m_payRoute;
    };

    static void waitForQuery(Fixture &f, int count)
    {
        QTRY_COMPARE(f.server.forces.size(), count);
    }

private slots:
    void texts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("appButton");
        QTest::newRow("page, alipay") << "h5" << "alipay" << "請在瀏覽器或APP中完成支付" << "使用支付寶APP付款";
        QTest::newRow("page, wechatpay") << "h5" << "wechatpay" << "請在瀏覽器或APP中完成支付" << "使用微信APP付款";
        QTest::newRow("page, unionpay") << "h5" << "unionpay" << "請在瀏覽器或APP中完成支付" << "使用雲閃付APP付款";
        QTest::newRow("page, other channel") << "h5" << "paypal" << "請在瀏覽器或APP中完成支付" << "使用APP付款";
        QTest::newRow("code, alipay") << "qrcode" << "alipay" << "請使用支付寶掃碼支付" << "";
        QTest::newRow("code, wechatpay") << "native" << "wechatpay" << "請使用微信掃碼支付" << "";
        QTest::newRow("code, unionpay") << "qrcode" << "unionpay" << "請使用手機PAY、雲閃付或銀行APP掃碼支付" << "";
        QTest::newRow("code, other channel") << "qrcode" << "paypal" << "請掃碼支付" << "";
        QTest::newRow("code, no type") << "" << "alipay" << "請使用支付寶掃碼支付" << "";
    }
    void texts()
    {
        QFETCH(QString, type);
        QFETCH(QString, channel);
        Fixture f(with(with(kQrPayment, "paymentType", type), "paymentChannel", channel));
        QTEST(f.pay->caption(), "caption");
        QTEST(f.pay->appButton(), "appButton");
        QCOMPARE(f.pay->name(), QStringLiteral("PRO 年付"));
        QCOMPARE(f.pay->amountText(), QStringLiteral("¥240.00"));
    }

    void codeText_data()
    {
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("code");
        const QString data = kQrPayment.value("data").toString();
        QTest::newRow("qrData") << kQrPayment << kQrPayment.value("qrData").toString();
        QTest::newRow("no qrData: the address") << without(kQrPayment, "qrData") << data;
        QTest::newRow("null qrData") << with(kQrPayment, "qrData", QVariant::fromValue(nullptr)) << data;
        QTest::newRow("empty qrData") << with(kQrPayment, "qrData", "") << data;
        QTest::newRow("page payment with qrData") << with(kQrPayment, "paymentType", "h5")
                                                  << kQrPayment.value("qrData").toString();
    }
    void codeText()
    {
        QFETCH(QVariantMap, args);
        Fixture f(args);
        QTEST(f.pay->codeText(), "code");
    }

    // A payment page opens in the browser as the screen opens; the address comes from the server,
    // so only a web address is opened and anything else is copied for the user.
    void paymentPage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("opened");
        QTest::newRow("page") << "h5" << "https://pay.example.com/KV1?sign=s" << true;
        QTest::newRow("page at a link into the program") << "h5" << "kivo:///settings" << false;
        QTest::newRow("page at an app scheme") << "h5" << "alipays://platformapi/startapp?x=1" << false;
        QTest::newRow("code") << "qrcode" << "https://pay.example.com/KV1?sign=s" << false;
    }
    void paymentPage()
    {
        QFETCH(QString, type);
        QFETCH(QString, data);
        QFETCH(bool, opened);
        Fixture f(with(with(kQrPayment, "paymentType", type), "data", data));
        const bool page = type == QStringLiteral("h5");
        QCOMPARE(f.launcher.launched, opened ? QStringList{data} : QStringList());
        QCOMPARE(f.messenger.shown, page && !opened ? QStringList{UrlOpener::kCopiedNotice} : QStringList());
        QCOMPARE(f.clipboard.text() == data, page && !opened);
        QCOMPARE(f.router->currentRoute(), QStringLiteral("/pay"));
        // The buttons open it again.
        f.messenger.shown.clear();
        f.pay->launch();
        QCOMPARE(f.launcher.launched.size(), opened ? 2 : int(data.startsWith(u"https")));
        QCOMPARE(f.router->currentRoute(), QStringLiteral("/pay"));
    }

    // What the user's check shows for each answer of the query.
    void userCheck_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("networkNotices");
        QTest::addColumn<bool>("polling");
        QTest::newRow("paid") << Answer{Reply::State, 2} << PayController::kPaidTitle << 0 << false;
        QTest::newRow("waiting for payment") << Answer{Reply::State, 1} << PayController::kPendingTitle << 0 << true;
        QTest::newRow("no state") << Answer{Reply::State, -2} << PayController::kPendingTitle << 0 << true;
        QTest::newRow("back-end error") << Answer{Reply::Rpc} << PayController::kPendingTitle << 0 << true;
        QTest::newRow("unreadable answer") << Answer{Reply::Unreadable} << PayController::kPendingTitle << 0 << true;
        QTest::newRow("cancelled") << Answer{Reply::State, 3} << PayController::kPendingTitle << 0 << false;
        QTest::newRow("refunded") << Answer{Reply::State, 4} << PayController::kPendingTitle << 0 << false;
        QTest::newRow("network failure") << Answer{Reply::Network} << QString() << 1 << true;
    }
    void userCheck()
    {
        QFETCH(Answer, answer);
        Fixture f(kQrPayment, 1h);
        QSignalSpy checking(f.pay, &PayController::checkingChanged);
        f.pay->checkOrder();
        QVERIFY(f.pay->checking());
        f.pay->checkOrder(); // taps while it runs queue nothing
        waitForQuery(f, 1);
        QCOMPARE(f.server.forces, QList<bool>{true});
        f.server.answer(answer);
        QTRY_VERIFY(!f.pay->checking());
        QCOMPARE(checking.size(), 2);
        QTEST(f.dialog(), "dialog");
        QTEST(f.messenger.networkNotices, "networkNotices");
        QTEST(f.pay->polling(), "polling");
        QCOMPARE(f.pay->paid(), answer.kind == Reply::State && answer.state == 2);
        QCOMPARE(f.server.plansRefreshes, int(f.pay->paid()));
        QCOMPARE(f.server.forces.size(), 1);
    }

    // A timer check finds the order paid: plans refreshed, the success dialog, and nothing after
    // it: no more ticks, no check on resume, and the button shows the same answer without asking.
    void paidForGood()
    {
        Fixture f;
        f.server.automatic = Answer{Reply::State, 2};
        waitForQuery(f, 1);
        QCOMPARE(f.server.forces, QList<bool>{false});
        QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
        QVERIFY(f.pay->paid());
        QVERIFY(!f.pay->polling());
        QCOMPARE(f.server.plansRefreshes, 1);

        f.pay->onApplicationStateChanged(Qt::ApplicationHidden);
        f.pay->onApplicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!f.pay->polling());
        f.press(true);
        QTRY_COMPARE(f.routes(), (QStringList{"/home"}));
        TestSupport::flushEvents();
        QVERIFY(f.pay.isNull()); // the route left: its controller went with it
        QCOMPARE(f.server.forces.size(), 1);
    }

    void buttonAfterPaidAsksNothing()
    {
        Fixture f;
        f.server.automatic = Answer{Reply::State, 2};
        QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
        f.alerts->dismiss(f.router->topUid());
        QVERIFY(!f.router->isDialogOnTop());
        f.pay->checkOrder();
        QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
        QVERIFY(!f.pay->checking());
        QCOMPARE(f.server.forces.size(), 1);
    }

    // The button pressed while a silent check is under way waits for it: paid means that answer
    // stands; otherwise the user's own check follows and answers.
    void buttonDuringASilentCheck_data()
    {
        QTest::addColumn<Answer>("silent");
        QTest::addColumn<QList<bool>>("forces");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("silent check finds it paid") << Answer{Reply::State, 2} << QList<bool>{false}
                                                    << PayController::kPaidTitle;
        QTest::newRow("silent check finds it unpaid") << Answer{Reply::State, 1} << QList<bool>{false, true}
                                                      << PayController::kPendingTitle;
        QTest::newRow("silent check fails") << Answer{Reply::Network} << QList<bool>{false, true}
                                            << PayController::kPendingTitle;
    }
    void buttonDuringASilentCheck()
    {
        QFETCH(Answer, silent);
        QFETCH(QList<bool>, forces);
        Fixture f(kQrPayment, 1h);
        f.pay->onApplicationStateChanged(Qt::ApplicationInactive);
        f.pay->onApplicationStateChanged(Qt::ApplicationActive);
        waitForQuery(f, 1); // the silent check on getting the focus back, unanswered
        f.pay->checkOrder();
        f.pay->checkOrder();
        QVERIFY(f.pay->checking());
        QCOMPARE(f.server.forces.size(), 1);
        f.server.answer(silent);
        if (forces.size() > 1) {
            waitForQuery(f, 2);
            f.server.answer(Answer{Reply::State, 1});
        }
        QTRY_VERIFY(!f.pay->checking());
        QCOMPARE(f.server.forces, forces);
        QTEST(f.dialog(), "dialog");
        QCOMPARE(f.messenger.networkNotices, 0);
    }

    // A user's check that comes after the success must not replace it, and a second success
    // never stacks up: one outcome dialog at a time.
    void outcomesReplaceEachOther()
    {
        Fixture f(kQrPayment, 1h);
        f.pay->checkOrder();
        waitForQuery(f, 1);
        f.server.answer(Answer{Reply::State, 1});
        QTRY_COMPARE(f.dialog(), PayController::kPendingTitle);
        f.pay->checkOrder();
        waitForQuery(f, 2);
        f.server.answer(Answer{Reply::State, 2});
        QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
        QCOMPARE(f.routes(), (QStringList{"/home", "/plans", "/pay", "dialog:" + PayController::kPaidTitle}));
    }

    void closedOrdersAreNotPolled_data()
    {
        QTest::addColumn<qint64>("state");
        QTest::newRow("cancelled") << qint64(3);
        QTest::newRow("refunded") << qint64(4);
    }
    void closedOrdersAreNotPolled()
    {
        QFETCH(qint64, state);
        Fixture f;
        waitForQuery(f, 1);
        f.server.answer(Answer{Reply::State, state});
        QTRY_VERIFY(!f.pay->polling());
        QVERIFY(!f.router->isDialogOnTop()); // silent
        f.pay->onApplicationStateChanged(Qt::ApplicationHidden);
        f.pay->onApplicationStateChanged(Qt::ApplicationActive);
        QVERIFY(!f.pay->polling());
        QCOMPARE(f.server.forces.size(), 1);
        // The button still answers.
        f.server.automatic = Answer{Reply::State, state};
        f.pay->checkOrder();
        QTRY_COMPARE(f.dialog(), PayController::kPendingTitle);
        QCOMPARE(f.server.forces, (QList<bool>{false, true}));
    }

    void ticksWhileUnpaid()
    {
        Fixture f;
        f.server.automatic = Answer{Reply::State, 1};
        waitForQuery(f, 3);
        QVERIFY(f.pay->polling());
        QVERIFY(!f.router->isDialogOnTop());
        QCOMPARE(f.server.forces, QList<bool>(f.server.forces.size(), false));
    }

    // Hidden: no polling. Back in the foreground: one check at once, and polling again whatever
    // that check came to.
    void backgroundAndBack_data()
    {
        QTest::addColumn<Answer>("resumeAnswer");
        QTest::addColumn<bool>("paid");
        QTest::newRow("paid meanwhile") << Answer{Reply::State, 2} << true;
        QTest::newRow("still unpaid") << Answer{Reply::State, 1} << false;
        QTest::newRow("check did not get through") << Answer{Reply::Network} << false;
    }
    void backgroundAndBack()
    {
        QFETCH(Answer, resumeAnswer);
        QFETCH(bool, paid);
        Fixture f;
        f.pay->onApplicationStateChanged(Qt::ApplicationHidden);
        QVERIFY(!f.pay->polling());
        f.pay->onApplicationStateChanged(Qt::ApplicationSuspended);
        QVERIFY(!f.pay->polling());
        QCOMPARE(f.server.forces.size(), 0);

        f.pay->onApplicationStateChanged(Qt::ApplicationActive);
        waitForQuery(f, 1);
        f.server.answer(resumeAnswer);
        if (paid) {
            QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
            QVERIFY(!f.pay->polling());
            return;
        }
        QVERIFY(f.pay->polling());
        // Later ticks ask again; the failed check reported nothing.
        f.server.automatic = Answer{Reply::State, 1};
        waitForQuery(f, 3);
        QVERIFY(!f.router->isDialogOnTop());
        QCOMPARE(f.messenger.networkNotices, 0);
    }

    // A window that only lost the focus keeps polling, and checks at once when it gets it back
    // (the user paid on the phone or in the browser).
    void focusBack()
    {
        Fixture f(kQrPayment, 1h);
        f.pay->onApplicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(f.pay->polling());
        QCOMPARE(f.server.forces.size(), 0);
        f.pay->onApplicationStateChanged(Qt::ApplicationActive);
        waitForQuery(f, 1);
        QCOMPARE(f.server.forces, QList<bool>{false});
        f.pay->onApplicationStateChanged(Qt::ApplicationActive); // no change: nothing more
        f.server.answer(Answer{Reply::State, 1});
        QTRY_VERIFY(f.server.open() == 0);
        QCOMPARE(f.server.forces.size(), 1);
        QVERIFY(f.pay->polling());
    }

    // The plans refresh after payment: a back-end error does not hold back the success; a
    // network failure ends that check without it, and the next check tries again.
    void plansRefresh_data()
    {
        QTest::addColumn<Answer>("refresh");
        QTest::newRow("back-end error") << Answer{Reply::Rpc};
        QTest::newRow("network failure") << Answer{Reply::Network};
    }
    void plansRefresh()
    {
        QFETCH(Answer, refresh);
        Fixture f;
        f.server.plans = refresh;
        waitForQuery(f, 1);
        f.server.answer(Answer{Reply::State, 2});
        if (refresh.kind == Reply::Rpc) {
            QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
            QCOMPARE(f.server.plansRefreshes, 1);
            return;
        }
        QTRY_COMPARE(f.server.plansRefreshes, 1);
        QVERIFY(!f.pay->paid());
        QVERIFY(f.pay->polling());
        QVERIFY(!f.router->isDialogOnTop());
        f.server.plans = Answer();
        waitForQuery(f, 2);
        f.server.answer(Answer{Reply::State, 2});
        QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
        QCOMPARE(f.server.plansRefreshes, 2);
    }

    void successButtons_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("routes");
        QTest::newRow("查看套餐") << false << QStringList{"/home", "/personal/plans"};
        QTest::newRow("確定") << true << QStringList{"/home"};
    }
    void successButtons()
    {
        QFETCH(bool, ok);
        Fixture f;
        f.router->push(QStringLiteral("/personal/orders")); // paid while the orders lie above
        f.server.automatic = Answer{Reply::State, 2};
        QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
        f.press(ok);
        QFETCH(QStringList, routes);
        QTRY_COMPARE(f.routes(), routes);
    }

    // "查看訂單" puts the orders screen in the dialog's place, above the payment, which polls on.
    void pendingShowsTheOrders()
    {
        Fixture f(kQrPayment, 1h);
        f.pay->checkOrder();
        waitForQuery(f, 1);
        f.server.answer(Answer{Reply::State, 1});
        QTRY_COMPARE(f.dialog(), PayController::kPendingTitle);
        f.press(false);
        QCOMPARE(f.routes(), (QStringList{"/home", "/plans", "/pay", "/personal/orders"}));
        QVERIFY(f.pay->polling());
        f.router->pop();
        QCOMPARE(f.router->currentRoute(), QStringLiteral("/pay"));
        QVERIFY(f.pay->polling());
    }

    void leave_data()
    {
        QTest::addColumn<int>("answer"); // 1 確定, 0 取消, -1 dismissed
        QTest::addColumn<bool>("left");
        QTest::newRow("確定 leaves") << 1 << true;
        QTest::newRow("取消 stays") << 0 << false;
        QTest::newRow("dismissed stays") << -1 << false;
    }
    void leave()
    {
        QFETCH(int, answer);
        QFETCH(bool, left);
        Fixture f(kQrPayment, 1h);
        f.pay->requestLeave();
        QCOMPARE(f.dialog(), PayController::kLeaveTitle);
        if (answer < 0)
            f.alerts->dismiss(f.router->topUid());
        else
            f.press(answer == 1);
        const QStringList stays{"/home", "/plans", "/pay"};
        QTRY_COMPARE(f.routes(), left ? stays.first(2) : stays);
        TestSupport::flushEvents();
        QCOMPARE(f.routes(), left ? stays.first(2) : stays);
        QCOMPARE(f.pay.isNull(), left);
        if (!left)
            QVERIFY(f.pay->polling());
    }

    // The order is found paid while the leave question is open: the success replaces it.
    void paidWhileAskingToLeave()
    {
        Fixture f;
        waitForQuery(f, 1);
        f.pay->requestLeave();
        QCOMPARE(f.dialog(), PayController::kLeaveTitle);
        f.server.answer(Answer{Reply::State, 2});
        QTRY_COMPARE(f.dialog(), PayController::kPaidTitle);
        QCOMPARE(f.routes(), (QStringList{"/home", "/plans", "/pay", "dialog:" + PayController::kPaidTitle}));
    }

    // Leaving while a check is under way: its answer, whatever it is, shows nothing.
    void leftDuringACheck()
    {
        Fixture f;
        f.pay->checkOrder();
        waitForQuery(f, 1);
        f.router->pop();
        QCOMPARE(f.routes(), (QStringList{"/home", "/plans"}));
        f.server.answer(Answer{Reply::State, 2});
        QTRY_COMPARE(f.server.open(), 0);
        TestSupport::flushEvents();
        QVERIFY(f.pay.isNull());
        QCOMPARE(f.routes(), (QStringList{"/home", "/plans"}));
        QCOMPARE(f.server.plansRefreshes, 0);
    }
};

QTEST_MAIN(TestPayController) // the clipboard needs the GUI application
#include "tst_pay_controller.moc"
