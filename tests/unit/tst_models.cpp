#include "models/coupon.h"
#include "models/device.h"
#include "models/help_info.h"
#include "models/iso_date_time.h"
#include "models/json_fields.h"
#include "models/node.h"
#include "models/order.h"
#include "models/plan.h"
#include "models/ticket.h"
#include "models/user_plan.h"
#include "models/website.h"

#include <QJsonDocument>
#include <QtTest>
#include <functional>

namespace {
using Convert = std::function<void(const QJsonValue &)>;

struct ModelShape
{
    const char *name;
    Convert convert;
    const char *validJson;
    QStringList required;
    QStringList optional;        // missing or null is fine, a wrong kind is not
    QStringList lenient = {};    // any value is fine (falls back to none)
};

QList<ModelShape> shapes()
{
    return {
        {"Node", [](const QJsonValue &v) { Node::fromJson(v); },
         R"({"id":3,"type":1,"name":"東京 1","region":"JP","nodeId":31,"address":"a.example","port":443,
             "features":"Netflix","iconUri":"https://i.example/jp.png","new":1,"planType":2})",
         {"id", "type", "name", "region", "nodeId", "features"}, {"address", "port", "iconUri", "new", "planType"}},
        {"NodeGroup", [](const QJsonValue &v) { NodeGroup::fromJson(v); },
         R"({"name":"亞洲","items":[{"id":1,"type":0,"name":"n","region":"HK","nodeId":2,"features":""}]})",
         {"name", "items"}, {}},
        {"Plan", [](const QJsonValue &v) { Plan::fromJson(v); },
         R"({"id":7,"type":1,"name":"PRO 月付","dataQuota":100,"maxDevices":3,"validity":30,"price":2500,
             "listPrice":3000,"recommended":true,"label":"熱門"})",
         {"id", "type", "name", "dataQuota", "maxDevices", "validity", "price", "listPrice"}, {"recommended", "label"}},
        {"UserPlan", [](const QJsonValue &v) { UserPlan::create(v); },
         R"({"type":1,"duration":30,"dataQuota":1073741824,"dataUsed":1024,"maxDevices":3,
             "dataNextResetAt":"2025-02-01T00:00:00Z","expiresAt":"2025-03-01T00:00:00Z","state":0})",
         {"type", "duration", "dataQuota", "dataUsed", "maxDevices", "state"}, {}, {"dataNextResetAt", "expiresAt"}},
        {"Order", [](const QJsonValue &v) { Order::fromJson(v); },
         R"({"id":11,"name":"PRO 月付","amount":2500,"createdAt":"2025-01-31T08:00:00Z","state":2,"type":1})",
         {"id", "name", "amount", "createdAt", "state", "type"}, {}},
        {"Coupon", [](const QJsonValue &v) { Coupon::fromJson(v); },
         R"({"id":5,"type":1,"state":0,"title":"新人券","discount":"85","updatedAt":"2025-01-01",
             "expiresAt":"2025-12-31","amount":500})",
         {"id", "type", "state", "title", "discount", "updatedAt", "expiresAt"}, {"amount"}},
        {"Ticket", [](const QJsonValue &v) { Ticket::fromJson(v); },
         R"({"ticketId":9,"title":"連不上","content":"詳情","state":1,"createdAt":"c","updatedAt":"u"})",
         {"ticketId", "title", "content", "state", "createdAt", "updatedAt"}, {}},
        {"TicketResp", [](const QJsonValue &v) { TicketResp::fromJson(v); },
         R"({"id":1,"type":0,"content":"您好","createdAt":"c"})", {"id", "type", "content", "createdAt"}, {}},
        {"Device", [](const QJsonValue &v) { Device::create(v); },
         R"({"id":2,"name":"書房電腦","platform":3,"current":true,"updatedAt":"2025-01-31 10:00:00"})",
         {"id", "name", "platform", "updatedAt"}, {"current"}},
        {"Website", [](const QJsonValue &v) { Website::fromJson(v); },
         R"({"id":1,"name":"YouTube","nodes":[1,2],"imageUri":"https://i.example/yt.png","uri":"https://youtube.com"})",
         {"id", "name", "nodes", "imageUri", "uri"}, {}},
        {"HelpInfo", [](const QJsonValue &v) { HelpInfo::fromJson(v); }, R"({"q":"問","a":"答"})", {"q", "a"}, {}},
    };
}

// A value of another JSON kind than the valid one.
QJsonValue otherKind(const QJsonValue &v)
{
    if (v.isString())
        return 12;
    if (v.isDouble())
        return QStringLiteral("12");
    if (v.isBool())
        return 1;
    if (v.isArray())
        return QJsonObject();
    return QJsonArray();
}

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

UserPlan plan(qint64 type, qint64 quota, qint64 used, qint64 state, std::optional<QDateTime> expiresAt)
{
    return UserPlan{.type = type, .duration = 30, .dataQuota = quota, .dataUsed = used, .maxDevices = 3,
                    .dataNextResetAt = std::nullopt, .expiresAt = expiresAt, .state = state};
}
} // namespace

Q_DECLARE_METATYPE(std::optional<QDateTime>)

class TestModels : public QObject
{
    Q_OBJECT

private slots:
    void converterStrictness_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("accepted");
        const QList<ModelShape> all = shapes();
        for (int i = 0; i < all.size(); ++i) {
            const ModelShape &s = all[i];
            const QJsonObject valid = parse(s.validJson);
            QVERIFY2(!valid.isEmpty(), s.name);
            QTest::addRow("%s valid", s.name) << i << QJsonValue(valid) << true;
            QTest::addRow("%s not an object", s.name) << i << QJsonValue(QJsonArray{valid}) << false;
            QTest::addRow("%s null", s.name) << i << QJsonValue(QJsonValue::Null) << false;
            auto variant = [&](const QString &key, const QJsonValue &value) {
                QJsonObject o = valid;
                if (value.isUndefined())
                    o.remove(key);
                else
                    o.insert(key, value);
                return QJsonValue(o);
            };
            for (const QString &key : s.required) {
                QVERIFY2(valid.contains(key), qPrintable(key));
                QTest::addRow("%s missing %s", s.name, qPrintable(key)) << i << variant(key, QJsonValue::Undefined) << false;
                QTest::addRow("%s null %s", s.name, qPrintable(key)) << i << variant(key, QJsonValue::Null) << false;
                QTest::addRow("%s wrong kind %s", s.name, qPrintable(key)) << i << variant(key, otherKind(valid[key])) << false;
            }
            for (const QString &key : s.optional) {
                QTest::addRow("%s missing %s", s.name, qPrintable(key)) << i << variant(key, QJsonValue::Undefined) << true;
                QTest::addRow("%s null %s", s.name, qPrintable(key)) << i << variant(key, QJsonValue::Null) << true;
                QTest::addRow("%s wrong kind %s", s.name, qPrintable(key)) << i << variant(key, otherKind(valid[key])) << false;
            }
            for (const QString &key : s.lenient) {
                QTest::addRow("%s missing %s", s.name, qPrintable(key)) << i << variant(key, QJsonValue::Undefined) << true;
                QTest::addRow("%s wrong kind %s", s.name, qPrintable(key)) << i << variant(key, otherKind(valid[key])) << true;
            }
        }
    }

    void converterStrictness()
    {
        QFETCH(int, shape);
        QFETCH(QJsonValue, json);
        QFETCH(bool, accepted);
        const Convert convert = shapes()[shape].convert;
        if (accepted)
            convert(json);
        else
            QVERIFY_THROWS_EXCEPTION(ModelTypeError, convert(json));
    }

    void numbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("value");
        QTest::newRow("integer") << QByteArray("5") << true << qint64(5);
        QTest::newRow("integral double") << QByteArray("5.0") << true << qint64(5);
        QTest::newRow("2^53") << QByteArray("9007199254740992") << true << qint64(9007199254740992LL);
        QTest::newRow("negative") << QByteArray("-3") << true << qint64(-3);
        QTest::newRow("fraction") << QByteArray("5.5") << false << qint64(0);
        QTest::newRow("2^63") << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("huge") << QByteArray("1e300") << false << qint64(0);
        QTest::newRow("text") << QByteArray("\"5\"") << false << qint64(0);
        QTest::newRow("bool") << QByteArray("true") << false << qint64(0);
    }

    void numbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(qint64, value);
        const QJsonValue v = QJsonDocument::fromJson("[" + json + "]").array().at(0);
        QCOMPARE(JsonFields::toInt(v).has_value(), accepted);
        if (accepted)
            QCOMPARE(*JsonFields::toInt(v), value);
    }

    void userPlanQuotaIsTruncated_data()
    {
        QTest::addColumn<QByteArray>("quota");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("value");
        QTest::newRow("fraction") << QByteArray("1024.9") << true << qint64(1024);
        QTest::newRow("beyond double precision") << QByteArray("1e18") << true << qint64(1000000000000000000LL);
        QTest::newRow("beyond 64 bits") << QByteArray("1e300") << false << qint64(0);
        QTest::newRow("text") << QByteArray("\"1024\"") << false << qint64(0);
    }

    void userPlanQuotaIsTruncated()
    {
        QFETCH(QByteArray, quota);
        QFETCH(bool, accepted);
        QFETCH(qint64, value);
        const QJsonValue json = QJsonDocument::fromJson(
            R"({"type":1,"duration":30,"dataUsed":0,"maxDevices":3,"state":0,"dataQuota":)" + quota + "}").object();
        if (!accepted) {
            QVERIFY_THROWS_EXCEPTION(ModelTypeError, UserPlan::create(json));
            return;
        }
        QCOMPARE(UserPlan::create(json).dataQuota, value);
    }

    void nodeFields()
    {
        const QJsonObject json = parse(R"({"id":3,"type":1,"name":"東京 1","region":"JP","nodeId":31,"features":"x"})");
        const Node node = Node::fromJson(json, QStringLiteral("亞洲"));
        QCOMPARE(node.group, QStringLiteral("亞洲"));
        QCOMPARE(node.address, QString());
        QCOMPARE(node.port, 0);
        QCOMPARE(node.iconUri, std::nullopt);
        QCOMPARE(node.isNew, 0);
        QCOMPARE(node.planType, 0);
        QCOMPARE(Node::fromJson(parse(shapes()[0].validJson)).isNew, 1);

        const Node &smart = Node::smartRoute();
        QCOMPARE(smart.id, 0);
        QCOMPARE(smart.name, QStringLiteral("智能線路"));
        QVERIFY(smart.region.isEmpty() && smart.features.isEmpty() && !smart.iconUri);
    }

    void groupNamesItsNodes()
    {
        const NodeGroup group = NodeGroup::fromJson(parse(shapes()[1].validJson));
        QCOMPARE(group.items.size(), 1);
        QCOMPARE(group.items[0].group, QStringLiteral("亞洲"));
        // One bad node fails the whole group.
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, NodeGroup::fromJson(parse(R"({"name":"g","items":[{"id":1}]})")));
    }

    void userPlanDerivedValues_data()
    {
        const QDateTime now = utc(2025, 6, 1);
        QTest::addColumn<UserPlan>("plan");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("exceeded");
        QTest::addColumn<bool>("limited");
        QTest::addColumn<double>("used");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("paying");
        QTest::addColumn<QString>("name");
        QTest::newRow("unlimited") << plan(1, 0, 500, 0, std::nullopt) << qint64(0) << true << false << 0.0 << false << true << "PRO";
        QTest::newRow("half used") << plan(2, 1000, 500, 0, now.addDays(1)) << qint64(500) << false << true << 0.5 << false << true << "PREMIUM";
        QTest::newRow("over used") << plan(5, 1000, 1500, 0, now.addDays(1)) << qint64(0) << true << true << 1.5 << false << true << "LITE";
        QTest::newRow("ended, future expiry") << plan(1, 1000, 0, 2, now.addDays(30)) << qint64(1000) << false << true << 0.0 << true << false << "PRO";
        QTest::newRow("expired by date") << plan(1, 1000, 0, 0, now.addSecs(-1)) << qint64(1000) << false << true << 0.0 << true << false << "PRO";
        QTest::newRow("free") << plan(0, 1000, 0, 0, std::nullopt) << qint64(1000) << false << true << 0.0 << false << false << "免費";
        QTest::newRow("data pack") << plan(3, 10, 0, 0, std::nullopt) << qint64(10) << false << true << 0.0 << false << false << "流量包";
        QTest::newRow("trial") << plan(4, 10, 0, 0, std::nullopt) << qint64(10) << false << true << 0.0 << false << false << "試用";
        QTest::newRow("unknown type") << plan(7, 10, 0, 0, std::nullopt) << qint64(10) << false << true << 0.0 << false << false << "7";
    }

    void userPlanDerivedValues()
    {
        QFETCH(UserPlan, plan);
        const QDateTime now = utc(2025, 6, 1);
        QTEST(plan.available(), "available");
        QTEST(plan.isDataExceed(), "exceeded");
        QTEST(plan.hasDataLimit(), "limited");
        QTEST(plan.used(), "used");
        QTEST(plan.hasExpired(now), "expired");
        QTEST(plan.curPayedUser(now), "paying");
        QTEST(plan.name(), "name");
    }

    void userPlanStorageRoundTrip_data()
    {
        QTest::addColumn<UserPlan>("plan");
        QTest::addColumn<QString>("text");
        UserPlan full = plan(1, 1073741824, 1024, 0, utc(2025, 1, 31, 23, 59, 59));
        full.dataNextResetAt = QDateTime(QDate(2025, 2, 1), QTime(8, 30, 0, 250), Qt::LocalTime);
        QTest::newRow("both dates") << full << "1|30|1073741824|1024|3|2025-02-01 08:30:00.250|2025-01-31 23:59:59.000Z|0";
        QTest::newRow("no dates") << plan(0, 0, 0, 0, std::nullopt) << "0|30|0|0|3|null|null|0";
    }

    void userPlanStorageRoundTrip()
    {
        QFETCH(UserPlan, plan);
        QFETCH(QString, text);
        QCOMPARE(plan.toString(), text);
        const std::optional<UserPlan> back = UserPlan::fromStorage(text);
        QVERIFY(back);
        QCOMPARE(*back, plan);
        QCOMPARE(back->expiresAt.has_value(), plan.expiresAt.has_value());
        if (plan.expiresAt)
            QCOMPARE(back->expiresAt->timeSpec(), Qt::UTC);
    }

    void userPlanStorageRejects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("seven fields") << "1|30|0|0|3|null|null";
        QTest::newRow("nine fields") << "1|30|0|0|3|null|null|0|0";
        QTest::newRow("ended plan") << "1|30|0|0|3|null|null|2";
        QTest::newRow("bad integer") << "1|30|lots|0|3|null|null|0";
        QTest::newRow("bad state") << "1|30|0|0|3|null|null|x";
    }

    void userPlanStorageRejects()
    {
        QFETCH(QString, text);
        QCOMPARE(UserPlan::fromStorage(text), std::nullopt);
    }

    void userPlanStorageDateFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<std::optional<QDateTime>>("date");
        QTest::newRow("empty") << "" << std::optional<QDateTime>();
        QTest::newRow("null") << "null" << std::optional<QDateTime>();
        QTest::newRow("not a date") << "someday" << std::optional<QDateTime>();
        QTest::newRow("iso") << "2025-01-31T00:00:00Z" << std::optional(utc(2025, 1, 31));
    }

    void userPlanStorageDateFields()
    {
        QFETCH(QString, field);
        QFETCH(std::optional<QDateTime>, date);
        const auto plan = UserPlan::fromStorage(QStringLiteral("1|30|0|0|3|%1|null|0").arg(field));
        QVERIFY(plan);
        QCOMPARE(plan->dataNextResetAt, date);
    }

    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QDateTime>>("expected");
        QTest::newRow("zulu") << "2025-01-31T23:59:59Z" << std::optional(utc(2025, 1, 31, 23, 59, 59));
        QTest::newRow("offset") << "2025-02-01T07:59:59+08:00" << std::optional(utc(2025, 1, 31, 23, 59, 59));
        QTest::newRow("negative offset") << "2025-01-31T18:59:59-0500" << std::optional(utc(2025, 1, 31, 23, 59, 59));
        QTest::newRow("micro fraction") << "2025-01-31 23:59:59.123456Z" << std::optional(utc(2025, 1, 31, 23, 59, 59, 123));
        QTest::newRow("local") << "2025-01-31 08:00:00"
                               << std::optional(QDateTime(QDate(2025, 1, 31), QTime(8, 0), Qt::LocalTime));
        QTest::newRow("date only") << "20250131" << std::optional(QDateTime(QDate(2025, 1, 31), QTime(0, 0), Qt::LocalTime));
        QTest::newRow("month 13") << "2025-13-01" << std::optional<QDateTime>();
        QTest::newRow("hour 25") << "2025-01-01T25:00:00Z" << std::optional<QDateTime>();
        QTest::newRow("words") << "yesterday" << std::optional<QDateTime>();
        QTest::newRow("empty") << "" << std::optional<QDateTime>();
    }

    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QDateTime>, expected);
        const std::optional<QDateTime> parsed = IsoDateTime::parse(text);
        QCOMPARE(parsed, expected);
        if (parsed)
            QCOMPARE(parsed->timeSpec(), expected->timeSpec());
    }

    void datesRequiredByOrderAndDevice()
    {
        QJsonObject order = parse(shapes()[4].validJson);
        QCOMPARE(Order::fromJson(order).createdAt, utc(2025, 1, 31, 8));
        order.insert(QStringLiteral("createdAt"), QStringLiteral("not a date"));
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, Order::fromJson(order));

        QJsonObject device = parse(shapes()[8].validJson);
        device.insert(QStringLiteral("updatedAt"), QStringLiteral("2025-02-30 10:00:00"));
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, Device::create(device));
    }

    void couponDiscount_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QString>("kept");
        QTest::newRow("one digit") << "8" << "08";
        QTest::newRow("two digits") << "85" << "85";
        QTest::newRow("empty") << "" << "";
    }

    void couponDiscount()
    {
        QFETCH(QString, wire);
        QJsonObject json = parse(shapes()[5].validJson);
        json.insert(QStringLiteral("discount"), wire);
        json.remove(QStringLiteral("amount"));
        const Coupon coupon = Coupon::fromJson(json);
        QTEST(coupon.discount, "kept");
        QCOMPARE(coupon.amount, 0);
    }

    void orderStateText_data()
    {
        QTest::addColumn<qint64>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("paying") << qint64(1) << "支付中";
        QTest::newRow("paid") << qint64(2) << "已支付";
        QTest::newRow("cancelled") << qint64(3) << "已取消";
        QTest::newRow("refunded") << qint64(4) << "已退款";
    }

    void orderStateText()
    {
        QFETCH(qint64, state);
        QTEST(Order{.state = state}.stateString(), "text");
    }

    void deviceDefaults()
    {
        QJsonObject json = parse(shapes()[8].validJson);
        QCOMPARE(Device::create(json).icon(), QStringLiteral("laptop_windows"));
        json.remove(QStringLiteral("current"));
        json.insert(QStringLiteral("platform"), 99);
        const Device device = Device::create(json);
        QCOMPARE(device.current, false);
        QCOMPARE(device.icon(), QStringLiteral("laptop"));
    }

    void websiteNodeIdsMustBeIntegers()
    {
        QJsonObject json = parse(shapes()[9].validJson);
        QCOMPARE(Website::fromJson(json).nodes, (QList<qint64>{1, 2}));
        json.insert(QStringLiteral("nodes"), QJsonArray{1, QStringLiteral("2")});
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, Website::fromJson(json));
    }

    void ticketResponsesMayBeNull()
    {
        QCOMPARE(TicketResp::listFromJson(QJsonValue::Null), QList<TicketResp>());
        QCOMPARE(TicketResp::listFromJson(QJsonArray()), QList<TicketResp>());
        QCOMPARE(TicketResp::listFromJson(QJsonArray{parse(shapes()[7].validJson)}).size(), 1);
        QVERIFY_THROWS_EXCEPTION(ModelTypeError, TicketResp::listFromJson(QStringLiteral("none")));
    }

    // Only the three known states have a label; a reply of any type but 0 is support's.
    void ticketTexts_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("stateLabel");
        QTest::addColumn<QString>("author");
        QTest::newRow("0") << qint64(0) << QStringLiteral("待回復") << QStringLiteral("我");
        QTest::newRow("1") << qint64(1) << QStringLiteral("已回復") << QStringLiteral("客服");
        QTest::newRow("2") << qint64(2) << QStringLiteral("已關閉") << QStringLiteral("客服");
        QTest::newRow("5") << qint64(5) << QString() << QStringLiteral("客服");
        QTest::newRow("-1") << qint64(-1) << QString() << QStringLiteral("客服");
    }
    void ticketTexts()
    {
        QFETCH(qint64, value);
        QFETCH(QString, stateLabel);
        QFETCH(QString, author);
        QCOMPARE(Ticket{.state = value}.stateLabel(), stateLabel);
        QCOMPARE(TicketResp{.type = value}.author(), author);
    }
};

QTEST_GUILESS_MAIN(TestModels)
#include "tst_models.moc"
