// The purchase gate shared by buying, repaying and upgrading: the VPN goes down before any
// order is made, the busy dialog's failures, the flow's own refusals, and the payment map that
// must be complete before the payment screen opens.
#include "recording_messenger.h"
#include "test_mode.h"
#include "test_support.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/purchase_gate.h"
#include "models/json_fields.h"
#include "rpc/jrpc_error.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/network_error.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
enum class Answer { Payment, NotFound, ServiceError, Network, NotAMap, NoTradeNo };

const QVariantMap kPayment{{"paymentChannel", "alipay"}, {"paymentType", "qrcode"}, {"outTradeNo", "KV1"},
                           {"data", "https://pay.example/KV1"}, {"amount", qint64(2400)}};

struct Run
{
    bool done = false;
    PurchaseGate::Result result;
};

QCoro::Task<> start(PurchaseGate &gate, PurchaseGate::Order order, Run &run)
{
    run.result = co_await gate.run(std::move(order));
    run.done = true;
}
} // namespace

Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(PurchaseGate::Outcome)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestPurchaseGate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_stores = 0;

    // Everything the gate talks to, with a VPN whose modes follow the mode contract.
    struct Fixture
    {
        std::unique_ptr<SettingService> settings;
        ServiceRegistry registry;
        Router router{registry};
        RecordingMessenger messenger;
        AppAlertDialog alerts{router};
        LoadingDialog loading{router, messenger};
        QStringList log;
        TestMode *http = nullptr;
        std::unique_ptr<VpnService> vpn;
        std::unique_ptr<PurchaseGate> gate;
        QList<bool> stoppedAtCreate; // the VPN state seen by each order creation

        Fixture(const QString &dir, std::chrono::milliseconds disconnectLimit = PurchaseGate::kDisconnectLimit)
        {
            settings.reset(SettingService::init(dir));
            VpnService::Modes modes;
            modes.makeHttpProxy = [this](Proxy::StateCallback onState, VpnService &) {
                auto mode = std::make_unique<TestMode>("http", onState, messenger, log);
                http = mode.get();
                return mode;
            };
            modes.makeWintunProxy = [this](Proxy::StateCallback onState, VpnService &) {
                return std::make_unique<TestMode>("wintun", onState, messenger, log);
            };
            vpn = std::make_unique<VpnService>(*settings, modes, nullptr);
            gate = std::make_unique<PurchaseGate>(PurchaseGate::Deps{
                .vpn = *vpn,
                .alerts = alerts,
                .loading = loading,
                .messenger = messenger,
                .router = router,
                .disconnectLimit = disconnectLimit,
            });
        }

        static QCoro::Task<QVariantMap> create(Fixture *f, Answer answer)
        {
            f->stoppedAtCreate << f->vpn->isStopped();
            f->log << QStringLiteral("create");
            co_await QCoro::sleepFor(10ms);
            switch (answer) {
            case Answer::Payment: break;
            case Answer::NotFound: throw JrpcError(-404, QStringLiteral("套餐不存在"));
            case Answer::ServiceError: throw JrpcError(-500);
            case Answer::Network: throw NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused"));
            case Answer::NotAMap: throw ModelTypeError(QStringLiteral("payment: expected an object"));
            case Answer::NoTradeNo: {
                QVariantMap payment = kPayment;
                payment.insert("outTradeNo", "");
                co_return payment;
            }
            }
            co_return kPayment;
        }

        PurchaseGate::Order order(Answer answer = Answer::Payment)
        {
            return PurchaseGate::Order{
                .create = [this, answer] { return create(this, answer); },
                .loadingText = QStringLiteral("正在創建訂單"),
                .refusals = {{-404, QStringLiteral("套餐或優惠券不存在")}},
                .name = QStringLiteral("PRO 年付"),
                .amount = 30000,
            };
        }

        void connectVpn()
        {
            QVERIFY(QCoro::waitFor(vpn->connect(QStringLiteral("ssr://node"), ProxyMode::all)));
            QTRY_COMPARE(vpn->state(), ProxyState::connected);
            log.clear();
        }

        // The disconnect question is on screen: answer it.
        void answerDisconnect(bool ok)
        {
            QTRY_COMPARE(router.currentDialogName(), PurchaseGate::kDisconnectTitle);
            alerts.press(router.topUid(), ok);
        }

        bool paymentOpened() const { return router.currentRoute() == PurchaseGate::kPayRoute; }
    };

    QString freshDir() { return m_dir.path() + QStringLiteral("/s") + QString::number(m_stores++); }

private slots:
    void paymentArguments_data()
    {
        QTest::addColumn<QVariantMap>("answer");
        QTest::addColumn<std::optional<qint64>>("fallback");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("amount");

        const auto with = [](const QString &key, const QVariant &value) {
            QVariantMap m = kPayment;
            m.insert(key, value);
            return m;
        };
        const auto without = [](const QString &key) {
            QVariantMap m = kPayment;
            m.remove(key);
            return m;
        };
        const std::optional<qint64> price(30000);
        const std::optional<qint64> none;
        QTest::newRow("complete: the server's amount stays") << kPayment << price << true << qint64(2400);
        QTest::newRow("no amount: the plan's price") << without("amount") << price << true << qint64(30000);
        QTest::newRow("null amount counts as none") << with("amount", QVariant::fromValue(nullptr)) << price << true
                                                    << qint64(30000);
        QTest::newRow("a whole number sent as a double") << with("amount", 2400.0) << price << true << qint64(2400);
        QTest::newRow("zero is a price") << with("amount", qint64(0)) << price << true << qint64(0);
        QTest::newRow("no amount and nothing to fill in") << without("amount") << none << false << qint64(0);
        QTest::newRow("a fraction of a cent") << with("amount", 2400.5) << price << false << qint64(0);
        QTest::newRow("negative amount") << with("amount", qint64(-1)) << price << false << qint64(0);
        QTest::newRow("amount as text") << with("amount", "2400") << price << false << qint64(0);
        QTest::newRow("empty trade number") << with("outTradeNo", "") << price << false << qint64(0);
        QTest::newRow("no trade number") << without("outTradeNo") << price << false << qint64(0);
        QTest::newRow("trade number not a text") << with("outTradeNo", qint64(12)) << price << false << qint64(0);
        QTest::newRow("empty payment address") << with("data", "") << price << false << qint64(0);
        QTest::newRow("no payment address") << without("data") << price << false << qint64(0);
    }
    void paymentArguments()
    {
        QFETCH(QVariantMap, answer);
        QFETCH(std::optional<qint64>, fallback);
        QFETCH(bool, accepted);
        answer.insert("name", "from the server");
        const std::optional<QVariantMap> args = PurchaseGate::paymentArguments(answer, QStringLiteral("PRO 年付"), fallback);
        QCOMPARE(args.has_value(), accepted);
        if (!args)
            return;
        QCOMPARE(args->value("name").toString(), QStringLiteral("PRO 年付"));
        QCOMPARE(args->value("amount").typeId(), int(QMetaType::LongLong));
        QTEST(args->value("amount").toLongLong(), "amount");
        QCOMPARE(args->value("outTradeNo"), answer.value("outTradeNo"));
    }

    // With the VPN down: how each answer of the order call ends.
    void outcomes_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<PurchaseGate::Outcome>("outcome");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("networkNotices");
        QTest::newRow("payment map") << Answer::Payment << PurchaseGate::Outcome::Paying << QStringList() << 0;
        QTest::newRow("refused by a code of the flow") << Answer::NotFound << PurchaseGate::Outcome::Refused
                                                       << QStringList{"套餐或優惠券不存在"} << 0;
        QTest::newRow("other back-end error") << Answer::ServiceError << PurchaseGate::Outcome::Failed
                                              << QStringList{Messenger::kServiceErrorText} << 0;
        QTest::newRow("network failure") << Answer::Network << PurchaseGate::Outcome::Failed << QStringList() << 1;
        QTest::newRow("answer not a map") << Answer::NotAMap << PurchaseGate::Outcome::Failed
                                          << QStringList{Messenger::kServiceErrorText} << 0;
        QTest::newRow("map without trade number") << Answer::NoTradeNo << PurchaseGate::Outcome::Failed
                                                  << QStringList{Messenger::kServiceErrorText} << 0;
    }
    void outcomes()
    {
        QFETCH(Answer, answer);
        QFETCH(PurchaseGate::Outcome, outcome);
        Fixture f(freshDir());
        QSignalSpy dialogs(&f.router, &Router::dialogOpened);
        Run run;
        start(*f.gate, f.order(answer), run);
        // No question with the VPN down: straight to the busy dialog.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().at(1).toUrl(), LoadingDialog::kSource);
        QCOMPARE(dialogs.first().at(2).toMap().value("text").toString(), QStringLiteral("正在創建訂單"));
        QTRY_VERIFY(run.done);
        QCOMPARE(run.result.outcome, outcome);
        QCOMPARE(run.result.code, answer == Answer::NotFound ? qint64(-404) : qint64(0));
        QTEST(f.messenger.shown, "notices");
        QTEST(f.messenger.networkNotices, "networkNotices");
        QVERIFY(!f.router.isDialogOnTop());
        QCOMPARE(f.paymentOpened(), outcome == PurchaseGate::Outcome::Paying);
        if (f.paymentOpened()) {
            const QVariantMap args = f.router.stack().last().args;
            QCOMPARE(args.value("name").toString(), QStringLiteral("PRO 年付"));
            QCOMPARE(args.value("outTradeNo").toString(), QStringLiteral("KV1"));
            QCOMPARE(args.value("amount").toLongLong(), qint64(2400));
        }
        QVERIFY(!f.gate->busy());
    }

    void vpnUpAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("取消 keeps the VPN and makes no order") << false;
        QTest::newRow("斷開並繼續 disconnects, then orders") << true;
    }
    void vpnUpAsksFirst()
    {
        QFETCH(bool, ok);
        Fixture f(freshDir());
        f.connectVpn();
        Run run;
        start(*f.gate, f.order(), run);
        QCOMPARE(f.router.currentDialogName(), PurchaseGate::kDisconnectTitle);
        f.answerDisconnect(ok);
        QTRY_VERIFY(run.done);
        if (!ok) {
            QCOMPARE(run.result.outcome, PurchaseGate::Outcome::Declined);
            QVERIFY(f.log.isEmpty());
            QCOMPARE(f.vpn->state(), ProxyState::connected);
            QVERIFY(!f.paymentOpened());
            return;
        }
        QCOMPARE(run.result.outcome, PurchaseGate::Outcome::Paying);
        QCOMPARE(f.log, (QStringList{"http:disconnect", "create"}));
        QCOMPARE(f.stoppedAtCreate, QList<bool>{true});
    }

    // disconnect() refuses while a mode switch runs: the gate waits for the switch and then
    // takes the connection down before it orders.
    void waitsOutAModeSwitch()
    {
        Fixture f(freshDir());
        f.connectVpn();
        Run run;
        start(*f.gate, f.order(), run);
        QCOMPARE(f.router.currentDialogName(), PurchaseGate::kDisconnectTitle);
        f.vpn->wintunMode(true); // switching: the live connection moves to the other mode
        QVERIFY(f.vpn->switching());
        f.answerDisconnect(true);
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 5000);
        QCOMPARE(run.result.outcome, PurchaseGate::Outcome::Paying);
        QCOMPARE(f.stoppedAtCreate, QList<bool>{true});
        QCOMPARE(f.log.last(), QStringLiteral("create"));
        QVERIFY(f.log.contains("wintun:disconnect"));
    }

    void givesUpOnAVpnThatStaysUp()
    {
        Fixture f(freshDir(), 300ms);
        f.connectVpn();
        f.http->refusesDisconnect = true;
        Run run;
        start(*f.gate, f.order(), run);
        f.answerDisconnect(true);
        QTRY_VERIFY_WITH_TIMEOUT(run.done, 5000);
        QCOMPARE(run.result.outcome, PurchaseGate::Outcome::Declined);
        QVERIFY(f.stoppedAtCreate.isEmpty());
        QVERIFY(!f.paymentOpened());
        QVERIFY(!f.gate->busy());
    }

    void onePurchaseAtATime()
    {
        Fixture f(freshDir());
        Run first;
        Run second;
        start(*f.gate, f.order(), first);
        start(*f.gate, f.order(), second);
        QVERIFY(second.done);
        QCOMPARE(second.result.outcome, PurchaseGate::Outcome::Declined);
        QTRY_VERIFY(first.done);
        QCOMPARE(first.result.outcome, PurchaseGate::Outcome::Paying);
        QCOMPARE(f.stoppedAtCreate.size(), 1);
        // And once it is over, the next one runs.
        Run third;
        start(*f.gate, f.order(Answer::NotFound), third);
        QTRY_VERIFY(third.done);
        QCOMPARE(third.result.outcome, PurchaseGate::Outcome::Refused);
    }

    // The screen that owned the gate closed while the order was being made: no payment screen.
    void ownerGoneMeanwhile()
    {
        Fixture f(freshDir());
        Run run;
        start(*f.gate, f.order(), run);
        QVERIFY(f.router.isDialogOnTop());
        f.gate.reset();
        QTRY_VERIFY(run.done);
        QCOMPARE(run.result.outcome, PurchaseGate::Outcome::Failed);
        QVERIFY(!f.router.isDialogOnTop());
        QVERIFY(!f.paymentOpened());
    }
};

QTEST_GUILESS_MAIN(TestPurchaseGate)
#include "tst_purchase_gate.moc"
