// The coupon card's texts over a given moment: discount, condition, the expiry line with its
// colour, the reason a coupon cannot be used, and when the expiry line next changes.
#include "app/coupon_texts.h"

#include <QTest>
#include <ctime>

namespace {
const QDateTime kNow(QDate(2025, 3, 10), QTime(12, 0), Qt::LocalTime);

QString at(qint64 secondsFromNow)
{
    return kNow.addSecs(secondsFromNow).toUTC().toString(Qt::ISODate);
}
} // namespace

class TestCouponTexts : public QObject
{
    Q_OBJECT
    CouponTexts texts;

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Asia/Hong_Kong");
        tzset();
    }

    void discount_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("drawn"); // currency + figure + fraction + unit
        QTest::newRow("9折") << qint64(1) << "90" << "9折";
        QTest::newRow("0.5折") << qint64(1) << "05" << "0.5折";
        QTest::newRow("8.5折") << qint64(1) << "85" << "8.5折";
        QTest::newRow("8折") << qint64(1) << "80" << "8折";
        QTest::newRow("percentage of three digits, as received") << qint64(1) << "100" << "100折";
        QTest::newRow("percentage with a point, as received") << qint64(1) << "8.5" << "8.5折";
        QTest::newRow("empty percentage") << qint64(1) << "" << "折";
        QTest::newRow("whole yuan") << qint64(0) << "500" << "¥5";
        QTest::newRow("yuan and cents, never rounded up") << qint64(0) << "550" << "¥5.50";
        QTest::newRow("cents only") << qint64(0) << "5" << "¥0.05";
        QTest::newRow("other type: no currency") << qint64(4) << "800" << "8";
        QTest::newRow("amount that is no number, as received") << qint64(0) << "abc" << "¥abc";
        QTest::newRow("empty amount") << qint64(0) << "" << "¥";
    }
    void discount()
    {
        QFETCH(qint64, type);
        QFETCH(QString, discount);
        QFETCH(QString, drawn);
        const QVariantMap parts = texts.discount(type, discount);
        QCOMPARE(parts.value("currency").toString() + parts.value("figure").toString() +
                     parts.value("fraction").toString() + parts.value("unit").toString(),
                 drawn);
    }

    void percentageParts()
    {
        const QVariantMap parts = texts.discount(1, QStringLiteral("85"));
        QCOMPARE(parts.value("figure").toString(), QStringLiteral("8"));
        QCOMPARE(parts.value("fraction").toString(), QStringLiteral(".5"));
    }

    void condition_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "無門檻";
        QTest::newRow("under a yuan") << qint64(999) << "滿9元可用";
        QTest::newRow("ten yuan") << qint64(1000) << "滿10元可用";
        QTest::newRow("whole yuan rounded down") << qint64(2999) << "滿29元可用";
    }
    void condition()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, text);
        QCOMPARE(texts.condition(amount), text);
    }

    void expiry_data()
    {
        QTest::addColumn<QString>("expiresAt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("a minute ago") << at(-60) << "已過期" << true;
        QTest::newRow("in three hours") << at(3 * 3600) << "今日到期" << true;
        QTest::newRow("just under a day") << at(86399) << "今日到期" << true;
        QTest::newRow("in three days") << at(3 * 86400) << "2025-03-13到期" << false;
        QTest::newRow("local date of a UTC time") << "2025-03-20T20:00:00Z" << "2025-03-21到期" << false;
        QTest::newRow("unreadable: no date, not expired") << "garbage" << "" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void expiry()
    {
        QFETCH(QString, expiresAt);
        QFETCH(QString, text);
        QFETCH(bool, error);
        const QVariantMap line = texts.expiry(expiresAt, kNow);
        QCOMPARE(line.value("text").toString(), text);
        QCOMPARE(line.value("error").toBool(), error);
    }

    void reason_data()
    {
        QTest::addColumn<qint64>("state");
        QTest::addColumn<QString>("expiresAt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("disabled");
        for (const auto &[tag, expiresAt] : {std::pair{"open", at(86400 * 3)}, std::pair{"past", at(-60)}}) {
            const bool past = QByteArray(tag) == "past";
            QTest::addRow("unused, %s", tag) << qint64(0) << expiresAt << (past ? "已過期" : "不符合使用條件") << !past;
            QTest::addRow("used, %s", tag) << qint64(1) << expiresAt << "已使用" << false;
            QTest::addRow("expired, %s", tag) << qint64(2) << expiresAt << "已過期" << false;
            QTest::addRow("no longer valid, %s", tag) << qint64(3) << expiresAt << "已失效" << false;
        }
        QTest::newRow("unused, unreadable expiry") << qint64(0) << "garbage" << "不符合使用條件" << true;
    }
    void reason()
    {
        QFETCH(qint64, state);
        QFETCH(QString, expiresAt);
        QFETCH(QString, text);
        QFETCH(bool, disabled);
        const QVariantMap line = texts.reason(state, expiresAt, kNow);
        QCOMPARE(line.value("text").toString(), text);
        QCOMPARE(line.value("disabled").toBool(), disabled);
    }

    // The card moves its clock on when its line is due to change, so "今日到期" turns "已過期".
    void nextChange_data()
    {
        QTest::addColumn<QString>("expiresAt");
        QTest::addColumn<double>("ms");
        QTest::newRow("three days: when the last day begins") << at(3 * 86400) << double(2 * 86400 * 1000 + 1);
        QTest::newRow("three hours: just past the end") << at(3 * 3600) << double(3 * 3600 * 1000 + 1);
        QTest::newRow("past: never") << at(-60) << -1.0;
        QTest::newRow("unreadable: never") << "garbage" << -1.0;
    }
    void nextChange()
    {
        QFETCH(QString, expiresAt);
        QFETCH(double, ms);
        const double due = texts.msUntilChange(expiresAt, kNow);
        QCOMPARE(due, ms);
        if (due > 0)
            QVERIFY(texts.expiry(expiresAt, kNow.addMSecs(qint64(due))) != texts.expiry(expiresAt, kNow));
    }
};

QTEST_GUILESS_MAIN(TestCouponTexts)
#include "tst_coupon_texts.moc"
