#include "await_task.h"
#include "dududur/http_client.h"
#include "models/json_fields.h"
#include "rpc/coupon_proxy.h"
#include "rpc/jrpc.h"
#include "rpc/node_proxy.h"
#include "rpc/order_proxy.h"
#include "rpc/plan_proxy.h"
#include "rpc/share_proxy.h"
#include "rpc/system_proxy.h"
#include "rpc/ticket_proxy.h"
#include "rpc/user_proxy.h"
#include "services/setting_service.h"
#include "util/app_info.h"

#include <QJsonDocument>
#include <QtTest>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Answers every call itself with a scripted result and keeps the request it saw.
class AnsweringInterceptor : public HttpInterceptor
{
public:
    QByteArray answer = "{\"result\":null}";
    std::optional<HttpRequest> last;
    QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest &request) override
    {
        last = request;
        co_return HttpResponse{.statusCode = 200, .body = answer, .request = request};
    }
};

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<SettingService> settings{SettingService::init(dir.path())};
    AppInfo appInfo{*settings, [] { return DeviceInfo{"pc", 2, 2048, "\"Windows 11\" 10.0 (Build 22631)"}; },
                    dir.filePath("meta.json")};
    std::shared_ptr<AnsweringInterceptor> server = std::make_shared<AnsweringInterceptor>();
    std::shared_ptr<HttpClient> client = HttpClient::create({.baseUrl = "http://127.0.0.1:9"});
    Jrpc jrpc{[this] { return client; }};
    KivoRpcContext context{jrpc, appInfo, {[] { return qint64(42); }, [] { return QStringLiteral("tk"); }}};

    Fixture()
    {
        client->addInterceptor(server);
        appInfo.updateUdid("U1");
    }
};

using Invoke = std::function<void(Fixture &)>;

// Runs a typed call and drops its result: the request is what is checked.
template <class Task> void run(Task task)
{
    awaitTask(std::move(task));
}

Node sampleNode()
{
    Node node;
    node.id = 5;
    node.nodeId = 50;
    return node;
}
} // namespace

Q_DECLARE_METATYPE(Invoke)

class TestRpcCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void requests_data()
    {
        QTest::addColumn<Invoke>("invoke");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QByteArray>("form"); // "-": no body
        QTest::addColumn<QVariantMap>("extra");
        const QVariantMap noCache{{"noCache", true}};
        const QVariantMap force{{"forceRefresh", true}};
        const QVariantMap none;
        auto row = [](const char *name, Invoke invoke, const char *path, bool auth, const char *form, QVariantMap extra) {
            QTest::newRow(name) << invoke << QString::fromLatin1(path) << auth << QByteArray(form) << extra;
        };
        row("users.udid", [](Fixture &f) { run(UserProxy(f.context).udid("fp")); }, "/api/v1/users/udid", false, "fingerprint=fp", noCache);
        row("users.register", [](Fixture &f) { run(UserProxy(f.context).registerAccount()); }, "/api/v1/users/register", true, "-", noCache);
        row("users.login", [](Fixture &f) { run(UserProxy(f.context).login("10001", "pw")); }, "/api/v1/users/login", true,
            "username=10001&password=pw", noCache);
        row("users.login_by_trade_no", [](Fixture &f) { run(UserProxy(f.context).loginByTradeNo("  KV1 \n")); },
            "/api/v1/users/login_by_trade_no", true, "trade_no=KV1", noCache);
        row("users.reset_password_by_trade_no", [](Fixture &f) { run(UserProxy(f.context).resetPasswordByTradeNo("KV1", "n")); },
            "/api/v1/users/reset_password_by_trade_no", true, "trade_no=KV1&new_password=n", noCache);
        row("users.reset_password_by_email", [](Fixture &f) { run(UserProxy(f.context).resetPasswordByEmail("", "n")); },
            "/api/v1/users/reset_password_by_email", true, "email=&new_password=n", noCache);
        row("users.send_code type 0", [](Fixture &f) { run(UserProxy(f.context).sendCode("a@b.c", 0)); },
            "/api/v1/users/send_code", true, "email=a%40b.c&type=0", noCache);
        row("users.send_code type 1", [](Fixture &f) { run(UserProxy(f.context).sendCode("a@b.c", 1)); },
            "/api/v1/users/send_code", false, "email=a%40b.c&type=1", noCache);
        row("users.send_code type 2", [](Fixture &f) { run(UserProxy(f.context).sendCode("a@b.c", 2)); },
            "/api/v1/users/send_code", false, "email=a%40b.c&type=2", noCache);
        row("users.send_code type 3", [](Fixture &f) { run(UserProxy(f.context).sendCode("a@b.c", 3)); },
            "/api/v1/users/send_code", true, "email=a%40b.c&type=3", noCache);
        row("users.confirm_code type 1", [](Fixture &f) { run(UserProxy(f.context).confirmCode("a@b.c", "123", 1)); },
            "/api/v1/users/confirm_code", false, "email=a%40b.c&code=123&type=1", noCache);
        row("users.confirm_code type 0", [](Fixture &f) { run(UserProxy(f.context).confirmCode("a@b.c", "123", 0)); },
            "/api/v1/users/confirm_code", true, "email=a%40b.c&code=123&type=0", noCache);
        row("users.change_password first", [](Fixture &f) { run(UserProxy(f.context).changePassword("n", std::nullopt)); },
            "/api/v1/users/change_password", true, "new_password=n", noCache);
        row("users.change_password", [](Fixture &f) { run(UserProxy(f.context).changePassword("n", "o")); },
            "/api/v1/users/change_password", true, "new_password=n&password=o", noCache);
        row("users.bind_inviter", [](Fixture &f) { run(UserProxy(f.context).bindInviter("INV")); },
            "/api/v1/users/bind_inviter", true, "inviter_code=INV", noCache);
        row("users.redeem_code", [](Fixture &f) { run(UserProxy(f.context).redeemCode("KIVO2024")); },
            "/api/v2/users/redeem_code", true, "redeem_code=KIVO2024", noCache);
        row("users.info", [](Fixture &f) { run(UserProxy(f.context).info()); }, "/api/v1/users/info", true, "-", noCache);
        row("users.plans", [](Fixture &f) { run(UserProxy(f.context).plans()); }, "/api/v2/users/plans", true, "-", force);
        row("users.upgrade", [](Fixture &f) { run(UserProxy(f.context).upgrade()); }, "/api/v2/users/upgrade", true, "-", force);
        row("users.devices", [](Fixture &f) { run(UserProxy(f.context).devices()); }, "/api/v1/users/devices", true, "-", none);
        row("users.devices forced", [](Fixture &f) { run(UserProxy(f.context).devices(true)); }, "/api/v1/users/devices", true, "-", force);
        row("users.delete_device", [](Fixture &f) { run(UserProxy(f.context).deleteDevice(3)); },
            "/api/v1/users/delete_device", true, "device_id=3", noCache);
        row("users.logout", [](Fixture &f) { run(UserProxy(f.context).logout()); }, "/api/v1/users/logout", true, "-", noCache);

        row("nodes.list", [](Fixture &f) { run(NodeProxy(f.context).list(false)); }, "/api/v2/nodes/list", true, "-",
            QVariantMap{{"forceRefresh", false}});
        row("nodes.recommended", [](Fixture &f) { run(NodeProxy(f.context).recommended()); }, "/api/v2/nodes/recommended", true, "-", noCache);
        row("nodes.acquire", [](Fixture &f) { run(NodeProxy(f.context).acquire(sampleNode())); }, "/api/v2/nodes/acquire", true,
            "node_id=5&inode_id=50", noCache);

        row("plans.list", [](Fixture &f) { run(PlanProxy(f.context).list()); }, "/api/v2/plans/list", true, "-", none);
        row("plans.compare", [](Fixture &f) { run(PlanProxy(f.context).compare()); }, "/api/v2/plans/compare", true, "-", none);

        row("orders.list", [](Fixture &f) { run(OrderProxy(f.context).list(true)); }, "/api/v2/orders/list", true, "-", force);
        row("orders.create", [](Fixture &f) { run(OrderProxy(f.context).create(7, 0)); }, "/api/v1/orders/create", true,
            "plan_id=7&user_coupon_id=0", noCache);
        row("orders.create_upgrade", [](Fixture &f) { run(OrderProxy(f.context).createUpgrade(1, 2, 900)); },
            "/api/v1/orders/create_upgrade", true, "type=1&upgrade_type=2&amount=900", noCache);
        row("orders.repay", [](Fixture &f) { run(OrderProxy(f.context).repay(11)); }, "/api/v1/orders/repay", true, "order_id=11", noCache);
        row("orders.query", [](Fixture &f) { run(OrderProxy(f.context).query("KV1", true)); }, "/api/v1/orders/query", true,
            "out_trade_no=KV1&force=true", noCache);

        row("coupons.list", [](Fixture &f) { run(CouponProxy(f.context).list()); }, "/api/v1/coupons/list", true, "unfilter=1", none);
        row("coupons.list unfiltered 0", [](Fixture &f) { run(CouponProxy(f.context).list(0, true)); }, "/api/v1/coupons/list", true,
            "unfilter=0", force);
        row("coupons.check", [](Fixture &f) { run(CouponProxy(f.context).check(12)); }, "/api/v1/coupons/check", true, "coupon_id=12", force);

        row("tickets.tickets_list", [](Fixture &f) { run(TicketProxy(f.context).ticketsList()); }, "/api/v1/tickets/tickets_list", true, "-", none);
        row("tickets.tickets_detail", [](Fixture &f) { run(TicketProxy(f.context).ticketsDetail("9")); },
            "/api/v1/tickets/tickets_detail", true, "ticket_id=9", force);
        row("tickets.create", [](Fixture &f) { run(TicketProxy(f.context).create(1, "t", "c")); }, "/api/v1/tickets/create", true,
            "type=1&title=t&content=c", noCache);
        row("tickets.reply", [](Fixture &f) { run(TicketProxy(f.context).reply("9", "c")); }, "/api/v1/tickets/reply", true,
            "ticket_id=9&content=c", noCache);
        row("tickets.close", [](Fixture &f) { run(TicketProxy(f.context).close("9")); }, "/api/v1/tickets/close", true, "ticket_id=9", noCache);

        row("share.info", [](Fixture &f) { run(ShareProxy(f.context).info("ME")); }, "/api/v1/share/info", true, "invite_code=ME", none);

        row("system.config", [](Fixture &f) { run(SystemProxy(f.context).config()); }, "/api/v1/system/config", true, "-",
            QVariantMap{{"maxAge", qint64(60000)}});
        row("system.support", [](Fixture &f) { run(SystemProxy(f.context).support()); }, "/api/v1/system/support", true, "-",
            QVariantMap{{"maxAge", qint64(60000)}});
        row("system.support probe", [](Fixture &f) { run(SystemProxy(f.context).probe(2, HttpCancelToken::create())); },
            "/api/v1/system/support", true, "test=2", QVariantMap{{"forceRefresh", true}, {"noCache", true}});
        row("system.check_version", [](Fixture &f) { run(SystemProxy(f.context).checkVersion()); }, "/api/v1/system/check_version",
            true, "-", noCache);
        row("system.ads", [](Fixture &f) { run(SystemProxy(f.context).ads()); }, "/api/v1/system/ads", true, "", force);
        row("system.websites", [](Fixture &f) { run(SystemProxy(f.context).websites()); }, "/api/v1/system/websites", true, "",
            QVariantMap{{"forceRefresh", false}});
        row("system.helps", [](Fixture &f) { run(SystemProxy(f.context).helps()); }, "/api/v1/system/helps", true, "-", none);
    }

    void requests()
    {
        QFETCH(Invoke, invoke);
        QFETCH(QByteArray, form);
        Fixture f;
        f.server->answer = R"({"result":[]})";
        try {
            invoke(f);
        } catch (const ModelTypeError &) {
            // The scripted result need not fit every method; the request is what counts here.
        }
        QVERIFY(f.server->last);
        const HttpRequest &sent = *f.server->last;
        QTEST(sent.url.path(), "path");
        const QUrlQuery query(sent.url); // the prepared request carries the query in its URL
        QTEST(query.hasQueryItem("token"), "auth");
        QTEST(query.hasQueryItem("id"), "auth");
        QCOMPARE(query.queryItemValue("udid"), QStringLiteral("U1"));
        if (form == "-") {
            QVERIFY(sent.body.isNull());
            QVERIFY(sent.header("Content-Type").isEmpty());
        } else {
            QCOMPARE(sent.body, form);
            QCOMPARE(sent.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        }
        QTEST(sent.extra, "extra");
    }

    void results()
    {
        Fixture f;
        auto answer = [&](const QByteArray &result) { f.server->answer = "{\"result\":" + result + "}"; };

        answer("{}");
        QCOMPARE(awaitTask(NodeProxy(f.context).recommended()), std::nullopt);
        answer("null");
        QCOMPARE(awaitTask(NodeProxy(f.context).recommended()), std::nullopt);
        answer(R"({"id":1,"type":0,"name":"n","region":"HK","nodeId":2,"features":""})");
        QCOMPARE(awaitTask(NodeProxy(f.context).recommended())->group, QString());

        answer(R"([{"name":"亞洲","items":[{"id":1,"type":0,"name":"n","region":"HK","nodeId":2,"features":""}]}])");
        QCOMPARE(awaitTask(NodeProxy(f.context).list())[0].items[0].group, QStringLiteral("亞洲"));
        answer("{\"uri\":\"ssr://x\",\"allowPing\":true}"); // not a raw string: moc reads "//" in one as a comment
        QCOMPARE(awaitTask(NodeProxy(f.context).acquire(sampleNode())).uri, QStringLiteral("ssr://x"));
        answer("{\"uri\":\"ssr://x\",\"allowPing\":false}");
        QCOMPARE(awaitTask(NodeProxy(f.context).acquire(sampleNode())).allowPing, false);
        answer("{\"uri\":\"ssr://x\"}"); // a link without the flag may be pinged
        QCOMPARE(awaitTask(NodeProxy(f.context).acquire(sampleNode())).allowPing, true);
        answer("{\"uri\":\"ssr://x\",\"allowPing\":1}");
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, awaitTask(NodeProxy(f.context).acquire(sampleNode())));

        answer("{}");
        QVERIFY(awaitTask(UserProxy(f.context).upgrade()).isEmpty());
        answer(R"({"upgradeInfo":{"10":[{"type":2,"amount":900}],"1":[{"type":2,"amount":1500},{"type":5,"amount":300}]}})");
        const UpgradeOffers offers = awaitTask(UserProxy(f.context).upgrade());
        QCOMPARE(offers.keys(), (QList<qint64>{1, 10}));
        QCOMPARE(offers[1], (QList<UpgradeOption>{{2, 1500}, {5, 300}}));
        answer(R"({"upgradeInfo":{"pro":[]}})");
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, awaitTask(UserProxy(f.context).upgrade()));

        answer("null");
        QCOMPARE(awaitTask(OrderProxy(f.context).query("KV1", false)), OrderProxy::kUnknownState);
        answer(R"({"state":null})");
        QCOMPARE(awaitTask(OrderProxy(f.context).query("KV1", false)), OrderProxy::kUnknownState);
        answer(R"({"state":2})");
        QCOMPARE(awaitTask(OrderProxy(f.context).query("KV1", false)), 2);

        answer("[]");
        QVERIFY(awaitTask(TicketProxy(f.context).reply("9", "c")).isEmpty());
        answer("null");
        QVERIFY(awaitTask(TicketProxy(f.context).reply("9", "c")).isEmpty());
        answer(R"({"ticket":{"ticketId":9,"title":"t","content":"c","state":1,"createdAt":"a","updatedAt":"b"},)"
               R"("ticket_resps":[{"id":1,"type":1,"content":"r","createdAt":"a"}]})");
        QCOMPARE(awaitTask(TicketProxy(f.context).ticketsDetail("9")).responses.size(), 1);

        answer(R"([{"id":2,"name":"pc","platform":3}])");
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, awaitTask(UserProxy(f.context).devices()));
        answer(R"({"a":1})");
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, awaitTask(UserProxy(f.context).plans()));

        answer(R"([["", "PRO", 1.5, 3, true, null]])");
        QCOMPARE(awaitTask(PlanProxy(f.context).compare()), (QList<QStringList>{{"", "PRO", "1.5", "3", "true", "null"}}));

        answer(R"({"coupons":[],"id":12})");
        QCOMPARE(awaitTask(CouponProxy(f.context).check(3)).id, 12);

        answer(R"({"token":"t","id":10001,"isNew":1})");
        const RegisterResult registered = awaitTask(UserProxy(f.context).registerAccount());
        QVERIFY(registered.isNew);
        QCOMPARE(registered.session.id, 10001);
        answer(R"({"token":"t","id":"10001"})");
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, awaitTask(UserProxy(f.context).login("a", "b")));
        answer(R"("U-1")");
        QCOMPARE(awaitTask(UserProxy(f.context).udid("fp")), QStringLiteral("U-1"));

        answer("null");
        QCOMPARE(awaitTask(SystemProxy(f.context).checkVersion()), std::nullopt);
        answer(R"([{"id":1,"imageUri":"i","uri":"u"}, 3])");
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, awaitTask(SystemProxy(f.context).ads()));
    }

    // Whatever the server answered, the code is used up: the answer only decorates the dialog.
    void redeemAnswers_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("uri");
        const QString fallback = RedeemResult::kDefaultMessage;
        QTest::newRow("both") << QByteArray(R"({"success_msg":"已獲得 7 天","uri":"/personal/plans"})") << "已獲得 7 天"
                              << "/personal/plans";
        QTest::newRow("neither") << QByteArray("{}") << fallback << "";
        QTest::newRow("message only") << QByteArray(R"({"success_msg":"好"})") << "好" << "";
        QTest::newRow("route only") << QByteArray(R"({"uri":"/personal/coupons"})") << fallback << "/personal/coupons";
        QTest::newRow("nulls") << QByteArray(R"({"success_msg":null,"uri":null})") << fallback << "";
        QTest::newRow("not texts") << QByteArray(R"({"success_msg":5,"uri":["/x"]})") << fallback << "";
        QTest::newRow("an empty message is the server's") << QByteArray(R"({"success_msg":""})") << "" << "";
        QTest::newRow("null result") << QByteArray("null") << fallback << "";
        QTest::newRow("list result") << QByteArray("[]") << fallback << "";
    }
    void redeemAnswers()
    {
        QFETCH(QByteArray, result);
        Fixture f;
        f.server->answer = "{\"result\":" + result + "}";
        const RedeemResult redeemed = awaitTask(UserProxy(f.context).redeemCode("KIVO2024"));
        QTEST(redeemed.successMsg, "message");
        QTEST(redeemed.uri, "uri");
    }

    void shareInfo_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QStringList>("texts"); // url, message, rules
        QTest::addColumn<qint64>("inviteUsers");
        QTest::addColumn<qint64>("rewards");
        QTest::newRow("all keys") << QByteArray(R"({"url":"u","message":"m","rules":"r","inviteUsers":3,"rewards":21})")
                                  << true << QStringList{"u", "m", "r"} << qint64(3) << qint64(21);
        QTest::newRow("no keys") << QByteArray("{}") << true << QStringList{"", "", ""} << qint64(0) << qint64(0);
        QTest::newRow("nulls") << QByteArray(R"({"url":null,"message":null,"rules":null,"inviteUsers":null,"rewards":null})")
                               << true << QStringList{"", "", ""} << qint64(0) << qint64(0);
        QTest::newRow("figure as text") << QByteArray(R"({"inviteUsers":"3"})") << false << QStringList() << qint64(0) << qint64(0);
        QTest::newRow("not an object") << QByteArray("[]") << false << QStringList() << qint64(0) << qint64(0);
    }
    void shareInfo()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, valid);
        QFETCH(QStringList, texts);
        Fixture f;
        f.server->answer = "{\"result\":" + result + "}";
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(ModelTypeError, awaitTask(ShareProxy(f.context).info("ME")));
            return;
        }
        const ShareInfo info = awaitTask(ShareProxy(f.context).info("ME"));
        QCOMPARE((QStringList{info.url, info.message, info.rules}), texts);
        QTEST(info.inviteUsers, "inviteUsers");
        QTEST(info.rewards, "rewards");
    }
};

QTEST_GUILESS_MAIN(TestRpcCatalogue)
#include "tst_rpc_catalogue.moc"
