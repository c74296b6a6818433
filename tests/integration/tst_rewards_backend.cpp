// The controllers of the redeem, inviter-code and share screens against the stand-in back end
// over HTTP, with the response cache of a working client: the success dialog and where its
// "查看" leads for every shape of answer, the refusals and failures, binding an inviter from the
// welcome flow and later, and the share screen's figures.
#include "await_task.h"
#include "backend_rpc.h"
#include "recording_messenger.h"
#include "test_support.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/pending_value.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/coupons_controller.h"
#include "controllers/form_action.h"
#include "controllers/inviter_code_controller.h"
#include "controllers/redeem_controller.h"
#include "controllers/share_controller.h"
#include "rpc/cache.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "util/app_info.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace std::chrono_literals;

namespace {
constexpr qint64 kDemoUser = 10001;

// The screens a reward may lead to, as the route table will hold them.
const RouteDef &testRoutes(const QString &name)
{
    static const QHash<QString, RouteDef> table{
        {"/startup", {"StartupPage", {}, false}},
        {"/home", {"HomePage", {}, false}},
        {"/personal/redeem", {"RedeemPage", {}, false}},
        {"/welcome/inviter_code", {"InviterCodePage", {}, false}},
        {"/personal/plans", {"UserPlansPage", {}, false}},
        {"/personal/coupons", {"CouponsPage", {}, false}},
        {"/plans", {"PlansPage", {}, false}},
        {"/pay", {"PayPage", {}, true}},
    };
    const auto it = table.find(name);
    return it != table.end() ? *it : *table.find("/startup");
}

// What one opened dialog showed.
struct Shown
{
    int uid = 0;
    QVariantMap props;
    QString title() const { return props.value("title").toString(); }
    QString content() const { return props.value("content").toString(); }
    // The buttons, left to right.
    QStringList buttons() const
    {
        QStringList labels{props.value("cancelLabel").toString()};
        if (props.value("showOk").toBool())
            labels << props.value("okLabel").toString();
        return labels;
    }
};
} // namespace

class TestRewardsBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;
    std::unique_ptr<UserService> m_users;
    ServiceRegistry m_registry;
    std::unique_ptr<Router> m_router;
    RecordingMessenger m_messenger;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<AppAlertDialog> m_alerts;
    QStringList m_webOpened;
    std::unique_ptr<RedeemController> m_redeem;
    QList<Shown> m_dialogs;

    BackendProcess &backend() { return *m_fx.backend; }

    QJsonArray requests(const QString &path)
    {
        return backend().control(QStringLiteral("requests?path=") + path, {}, "GET").toArray();
    }
    QString lastForm(const QString &path, const QString &key)
    {
        const QJsonArray sent = requests(path);
        return sent.isEmpty() ? QStringLiteral("<none>") : sent.last()["form"][key].toString();
    }

    void signIn(const SessionGrant &grant)
    {
        m_fx.session->setToken(grant.token, grant.id);
        m_users->reset();
    }
    void signInAsDemo()
    {
        signIn(awaitTask(UserProxy(*m_fx.rpc).login(QString::number(kDemoUser), QStringLiteral("kivo1234"))));
        awaitTask(m_users->updateInfo());
    }
    // A one-click account on a device of its own, as right after the welcome screen: nothing of
    // the user is stored yet.
    void signInAsNewDevice(const QString &udid)
    {
        m_fx.appInfo->updateUdid(udid);
        signIn(awaitTask(UserProxy(*m_fx.rpc).registerAccount()).session);
    }

    std::unique_ptr<InviterCodeController> inviterScreen(bool fromWelcome)
    {
        return std::make_unique<InviterCodeController>(
            InviterCodeController::Deps{.rpc = *m_fx.rpc, .users = *m_users, .api = *m_api, .router = *m_router,
                                        .homeDelay = 50ms},
            fromWelcome);
    }

    QVariantMap outcome(const FormAction::Action &action) { return awaitTask(FormAction::run(*m_api, action)); }
    QVariantMap redeem(const QString &code)
    {
        return outcome([this, code] { return m_redeem->_submit(code); });
    }

    PendingValue *loaded(ShareController &share)
    {
        PendingValue *pending = share.load(false);
        if (!QTest::qWaitFor([pending] { return pending->finished(); }, 10000))
            return nullptr;
        return pending;
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("testing/backend/server.py is absent: the stand-in back end is needed for these tests");
        QVERIFY(m_fx.start());
        // As on a working client: identical calls within ten seconds are answered from memory.
        m_fx.client->addInterceptor(std::make_shared<JrpcCacheInterceptor>());
        m_users.reset(UserService::init(*m_fx.settings, *m_fx.rpc));
    }

    void init()
    {
        backend().control(QStringLiteral("reset"));
        m_fx.appInfo->updateUdid(QStringLiteral("rewards-device"));
        m_router = std::make_unique<Router>(m_registry, testRoutes);
        m_router->replaceAll(QStringLiteral("/home"));
        m_router->push(QStringLiteral("/personal/redeem"));
        m_messenger = RecordingMessenger();
        m_api = std::make_unique<Api>(m_registry, *m_router, m_messenger, *m_fx.settings, *m_fx.session,
                                      Api::LogoutHooks{
                                          .vpnActive = [] { return false; },
                                          .disconnectVpn = []() -> QCoro::Task<void> { co_return; },
                                          .forgetNode = []() -> QCoro::Task<void> { co_return; },
                                      });
        m_alerts = std::make_unique<AppAlertDialog>(*m_router);
        m_webOpened.clear();
        m_redeem = std::make_unique<RedeemController>(RedeemController::Deps{
            .rpc = *m_fx.rpc,
            .api = *m_api,
            .alerts = *m_alerts,
            .router = *m_router,
            .openWeb = [this](const QString &url) { m_webOpened << url; },
        });
        m_dialogs.clear();
        connect(m_router.get(), &Router::dialogOpened, this,
                [this](int uid, const QUrl &, const QVariantMap &props) { m_dialogs << Shown{uid, props}; });
        signInAsDemo();
        backend().control(QStringLiteral("requests"), {}, "DELETE");
    }

    void cleanup()
    {
        m_redeem.reset();
        m_alerts.reset();
        m_api.reset();
        m_router.reset();
        m_registry.clear();
        TestSupport::flushEvents();
    }

    void redeemShowsTheRewardAndViewOpensItAfresh()
    {
        QSignalSpy redeemed(m_redeem.get(), &RedeemController::redeemed);
        QCOMPARE(redeem(QStringLiteral("kivo2024")), QVariantMap());
        QCOMPARE(lastForm("/api/v2/users/redeem_code", "redeem_code"), QStringLiteral("KIVO2024"));
        QCOMPARE(redeemed.size(), 1);
        QCOMPARE(m_dialogs.size(), 1);
        const Shown dialog = m_dialogs.first();
        QCOMPARE(dialog.title(), QStringLiteral("兌換成功"));
        QCOMPARE(dialog.content(), QStringLiteral("已獲得 7 天 PRO 會員"));
        QCOMPARE(dialog.buttons(), (QStringList{"取消", "查看"}));
        QVERIFY(m_router->isDialogOnTop());

        m_alerts->press(dialog.uid, true);
        QVERIFY(!m_router->isDialogOnTop());
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/personal/plans"));
        QCOMPARE(m_router->stack().last().args, (QVariantMap{{"forceload", true}}));
        m_router->pop();
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/personal/redeem"));

        // The code is used up now.
        QCOMPARE(redeem(QStringLiteral("KIVO2024")), (QVariantMap{{"notice", "兌換碼已被使用"}}));
        QCOMPARE(redeemed.size(), 1);
    }

    void cancelKeepsTheRedeemScreen()
    {
        QCOMPARE(redeem(QStringLiteral("VIPWEEK01")), QVariantMap());
        m_alerts->press(m_dialogs.first().uid, false);
        QVERIFY(!m_router->isDialogOnTop());
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/personal/redeem"));
        QCOMPARE(m_router->depth(), 2);
    }

    // What the server may send as uri, and where "查看" then leads ("" when the dialog has only "確定").
    void targets_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("route"); // the page "查看" shows; "" when it stays on the redeem screen
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("web");   // the address handed to the system
        const QString fallback = QStringLiteral("獎勵兌換成功");
        const QVariantMap none;
        QTest::newRow("neither key") << QJsonValue(QJsonObject{}) << fallback << "" << none << "";
        QTest::newRow("null keys") << QJsonValue(QJsonObject{{"success_msg", QJsonValue::Null}, {"uri", QJsonValue::Null}})
                                   << fallback << "" << none << "";
        QTest::newRow("null answer") << QJsonValue() << fallback << "" << none << "";
        QTest::newRow("empty route") << QJsonValue(QJsonObject{{"success_msg", "好"}, {"uri", ""}}) << "好" << "" << none << "";
        QTest::newRow("route name") << QJsonValue(QJsonObject{{"uri", "/personal/coupons"}}) << fallback
                                    << "/personal/coupons" << none << "";
        QTest::newRow("kivo link") << QJsonValue(QJsonObject{{"uri", "kivo:///plans?level=2"}}) << fallback << "/plans"
                                   << QVariantMap{{"level", "2"}} << "";
        QTest::newRow("https") << QJsonValue(QJsonObject{{"uri", "https://kivo.test/gift?id=1"}}) << fallback << ""
                               << none << "https://kivo.test/gift?id=1";
        QTest::newRow("unknown route") << QJsonValue(QJsonObject{{"uri", "/personal/nowhere"}}) << fallback << "" << none << "";
        QTest::newRow("needs arguments") << QJsonValue(QJsonObject{{"uri", "/pay"}}) << fallback << "" << none << "";
        QTest::newRow("markup stays text") << QJsonValue(QJsonObject{{"success_msg", "<b>x</b>"}}) << "<b>x</b>" << ""
                                           << none << "";
    }
    void targets()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, route);
        QFETCH(QString, web);
        backend().control(QStringLiteral("redeem"), QJsonObject{{"code", "SHAPE01"}, {"answer", answer}});
        QCOMPARE(redeem(QStringLiteral("shape01")), QVariantMap());
        QCOMPARE(m_dialogs.size(), 1);
        const Shown dialog = m_dialogs.first();
        QTEST(dialog.content(), "content");
        const bool leads = !route.isEmpty() || !web.isEmpty();
        QCOMPARE(dialog.buttons(), (leads ? QStringList{"取消", "查看"} : QStringList{"確定"}));
        // The single button closes the dialog; "查看" leads on.
        m_alerts->press(dialog.uid, leads);
        QVERIFY(!m_router->isDialogOnTop());
        QCOMPARE(m_router->currentRoute(), route.isEmpty() ? QStringLiteral("/personal/redeem") : route);
        if (!route.isEmpty()) {
            QTEST(m_router->stack().last().params, "params");
            QCOMPARE(m_router->stack().last().args.value("forceload"), QVariant(true));
        }
        QCOMPARE(m_webOpened, web.isEmpty() ? QStringList() : QStringList{web});
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("error"); // a code added to fail so; empty for the stand-in's own codes
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariantMap>("outcome");
        const QString fallback = QStringLiteral("兌換異常，請稍候再試");
        auto failing = [](qint64 code, const QString &message) { return QJsonObject{{"code", code}, {"message", message}}; };
        QTest::newRow("expired") << QJsonObject() << "EXPIRED01" << QVariantMap{{"notice", "兌換碼已過期"}};
        QTest::newRow("unknown") << QJsonObject() << "NOSUCH99" << QVariantMap{{"notice", "兌換碼不存在"}};
        QTest::newRow("-409 without a message") << failing(-409, "") << "USED0001" << QVariantMap{{"notice", fallback}};
        QTest::newRow("-403 with one") << failing(-403, "<b>帳號受限</b>") << "BLOCKED1"
                                       << QVariantMap{{"notice", "<b>帳號受限</b>"}};
        QTest::newRow("-404 without one") << failing(-404, "") << "GONE0001" << QVariantMap{{"notice", fallback}};
        QTest::newRow("-410 with one") << failing(-410, "活動已結束") << "ENDED001" << QVariantMap{{"notice", "活動已結束"}};
        QTest::newRow("other codes are the form's") << failing(-500, "內部錯誤") << "BROKEN01"
                                                    << QVariantMap{{"notice", "服務錯誤，請稍候再試"}};
    }
    void refusals()
    {
        QFETCH(QJsonObject, error);
        QFETCH(QString, code);
        if (!error.isEmpty())
            backend().control(QStringLiteral("redeem"), QJsonObject{{"code", code}, {"error", error}});
        QSignalSpy redeemed(m_redeem.get(), &RedeemController::redeemed);
        QTEST(redeem(code.toLower()), "outcome");
        QCOMPARE(redeemed.size(), 0); // the input keeps the code
        QVERIFY(m_dialogs.isEmpty());
    }

    void droppedConnectionLosesNothing()
    {
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "users.redeem_code"}, {"drop", true}});
        QSignalSpy redeemed(m_redeem.get(), &RedeemController::redeemed);
        QCOMPARE(redeem(QStringLiteral("KIVO2024")), (QVariantMap{{"network", true}}));
        QCOMPARE(redeemed.size(), 0);
        QVERIFY(m_dialogs.isEmpty());
        // The code was not used up: once the connection is back it still redeems.
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "users.redeem_code"}, {"clear", true}});
        QCOMPARE(redeem(QStringLiteral("KIVO2024")), QVariantMap());
        QCOMPARE(m_dialogs.size(), 1);
    }

    // The coupons screen keeps its list for ten seconds: what "查看" opens must load afresh.
    void redeemedCouponNeedsTheFreshLoad()
    {
        CouponsController coupons({*m_fx.rpc, *m_fx.settings});
        awaitTask(coupons.loadAll(false));
        const qsizetype before = coupons.coupons().size();
        QCOMPARE(redeem(QStringLiteral("WELCOME88")), QVariantMap());
        QCOMPARE(m_dialogs.first().buttons(), (QStringList{"取消", "查看"}));
        m_alerts->press(m_dialogs.first().uid, true);
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/personal/coupons"));
        const bool forced = m_router->stack().last().args.value("forceload").toBool();
        QVERIFY(forced);

        awaitTask(coupons.loadAll(false));
        QCOMPARE(coupons.coupons().size(), before); // from memory: without the new coupon
        awaitTask(coupons.loadAll(forced));
        QCOMPARE(coupons.coupons().size(), before + 1);
        QVERIFY(std::any_of(coupons.coupons().cbegin(), coupons.coupons().cend(),
                            [](const Coupon &c) { return c.title == QStringLiteral("兌換碼優惠券"); }));
    }

    void bindFromTheWelcomeFlowLeadsHome()
    {
        signInAsNewDevice(QStringLiteral("rewards-new-1"));
        m_router->replaceAll(InviterCodeController::kWelcomeRoute);
        auto screen = inviterScreen(true);
        QVERIFY(screen->inviterCode().isEmpty());
        QSignalSpy changed(screen.get(), &InviterCodeController::inviterCodeChanged);
        QCOMPARE(outcome([&] { return screen->_bind(QStringLiteral("kivodemo")); }),
                 (QVariantMap{{"notice", "綁定成功"}}));
        QCOMPARE(lastForm("/api/v1/users/bind_inviter", "inviter_code"), QStringLiteral("KIVODEMO"));
        QCOMPARE(screen->inviterCode(), QStringLiteral("KIVODEMO"));
        QCOMPARE(changed.size(), 1);
        // The home screen follows a moment later, not at once.
        QCOMPARE(m_router->currentRoute(), InviterCodeController::kWelcomeRoute);
        QTRY_COMPARE(m_router->currentRoute(), QStringLiteral("/home"));
        QCOMPARE(m_router->depth(), 1);

        // The inviter has one more user.
        signInAsDemo();
        ShareController share({*m_fx.rpc, *m_users});
        QVERIFY(loaded(share) && loaded(share)->hasValue());
        QCOMPARE(share.inviteUsers(), qint64(1));
    }

    void homeStepGoesWithTheScreen()
    {
        signInAsNewDevice(QStringLiteral("rewards-new-2"));
        m_router->replaceAll(InviterCodeController::kWelcomeRoute);
        auto screen = inviterScreen(true);
        QCOMPARE(outcome([&] { return screen->_bind(QStringLiteral("KIVOLITE")); }), (QVariantMap{{"notice", "綁定成功"}}));
        screen.reset();
        QTest::qWait(200); // four times the delay
        QCOMPARE(m_router->currentRoute(), InviterCodeController::kWelcomeRoute);
        // What was bound stays bound.
        QCOMPARE(m_users->inviterCode(), QStringLiteral("KIVOLITE"));
    }

    void bindLaterStaysOnTheScreen()
    {
        signInAsNewDevice(QStringLiteral("rewards-new-3"));
        auto screen = inviterScreen(false);
        QCOMPARE(outcome([&] { return screen->_bind(QStringLiteral("KIVOTRIAL")); }), (QVariantMap{{"notice", "綁定成功"}}));
        QTest::qWait(200);
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/personal/redeem"));
        // Bound once: a second code is refused.
        QCOMPARE(outcome([&] { return screen->_bind(QStringLiteral("KIVODEMO")); }),
                 (QVariantMap{{"notice", "無法綁定此邀請碼"}}));
        QCOMPARE(m_users->inviterCode(), QStringLiteral("KIVOTRIAL"));
    }

    void inviterRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariantMap>("outcome");
        QTest::newRow("unknown") << "zzzzzz" << QVariantMap{{"notice", "邀請碼不存在"}};
        QTest::newRow("its own") << "kivodemo" << QVariantMap{{"notice", "無法綁定此邀請碼"}};
    }
    void inviterRefusals()
    {
        QFETCH(QString, code);
        auto screen = inviterScreen(true);
        QTEST(outcome([&] { return screen->_bind(code); }), "outcome");
        QVERIFY(m_users->inviterCode().isEmpty());
    }

    void skipGoesHome()
    {
        m_router->replaceAll(InviterCodeController::kWelcomeRoute);
        inviterScreen(true)->skip();
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/home"));
        QCOMPARE(m_router->depth(), 1);
    }

    void shareFigures()
    {
        ShareController share({*m_fx.rpc, *m_users});
        PendingValue *pending = loaded(share);
        QVERIFY(pending && pending->hasValue());
        QCOMPARE(lastForm("/api/v1/share/info", "invite_code"), QStringLiteral("KIVODEMO"));
        QCOMPARE(share.inviteCode(), QStringLiteral("KIVODEMO"));
        QVERIFY(share.url().endsWith(QStringLiteral("/download?invite=KIVODEMO")));
        QVERIFY(share.message().contains(share.url()));
        QVERIFY(share.rules().startsWith(QStringLiteral("1. ")));
        QCOMPARE(share.inviteUsers(), qint64(0));
        QCOMPARE(share.rewards(), qint64(0));
    }

    void shareWithoutTheOptionalKeys()
    {
        backend().control(QStringLiteral("share"), QJsonObject{{"set", QJsonObject{{"rewards", QJsonValue::Null}}},
                                                               {"omit", QJsonArray{"inviteUsers", "message", "url"}}});
        ShareController share({*m_fx.rpc, *m_users});
        PendingValue *pending = loaded(share);
        QVERIFY(pending && pending->hasValue());
        QCOMPARE(share.inviteUsers(), qint64(0));
        QCOMPARE(share.rewards(), qint64(0));
        QVERIFY(share.message().isEmpty());
        QVERIFY(share.url().isEmpty());
        QVERIFY(!share.rules().isEmpty());
    }

    void shareRightAfterRegistrationAsksForTheCodeFirst()
    {
        signInAsNewDevice(QStringLiteral("rewards-new-4"));
        QVERIFY(m_users->inviteCode().isEmpty());
        ShareController share({*m_fx.rpc, *m_users});
        QSignalSpy codeChanged(&share, &ShareController::inviteCodeChanged);
        PendingValue *pending = loaded(share);
        QVERIFY(pending && pending->hasValue());
        const QString code = m_users->inviteCode();
        QCOMPARE(code.size(), 8);
        QCOMPARE(share.inviteCode(), code);
        QVERIFY(!codeChanged.isEmpty());
        QCOMPARE(lastForm("/api/v1/share/info", "invite_code"), code);
        QVERIFY(share.url().endsWith(code));
        // Known now: the next visit asks for it no more.
        const qsizetype infos = requests(QStringLiteral("/api/v1/users/info")).size();
        ShareController again({*m_fx.rpc, *m_users});
        QVERIFY(loaded(again));
        QCOMPARE(requests(QStringLiteral("/api/v1/users/info")).size(), infos);
    }

    void shareFailureReachesTheLoader()
    {
        backend().control(QStringLiteral("fault"), QJsonObject{{"method", "share.info"}, {"code", -500}});
        ShareController share({*m_fx.rpc, *m_users});
        PendingValue *pending = loaded(share);
        QVERIFY(pending && !pending->hasValue());
        QVERIFY(pending->failure());
    }
};

QTEST_GUILESS_MAIN(TestRewardsBackend)
#include "tst_rewards_backend.moc"
