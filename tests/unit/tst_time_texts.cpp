// Server time texts as QML reads them: one parser, local dates, nothing for what is not a time.
#include "app/time_texts.h"

#include <QDateTime>
#include <QTest>
#include <ctime>

class TestTimeTexts : public QObject
{
    Q_OBJECT
    TimeTexts texts;

private slots:
    void initTestCase()
    {
        // Where the users are: a bare date read as UTC would be 8 hours off here.
        qputenv("TZ", "Asia/Hong_Kong");
        tzset();
    }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment"); // invalid: not a time
        QTest::addColumn<QString>("date");
        const auto local = [](int y, int mo, int d, int h = 0, int mi = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
        };
        const auto utc = [](int y, int mo, int d, int h = 0, int mi = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
        };
        QTest::newRow("bare date: local midnight") << "2024-06-01" << local(2024, 6, 1) << "2024-06-01";
        QTest::newRow("compact date") << "20240601" << local(2024, 6, 1) << "2024-06-01";
        QTest::newRow("local date-time") << "2024-06-01 23:59:59" << local(2024, 6, 1, 23, 59).addSecs(59) << "2024-06-01";
        QTest::newRow("UTC, next local day") << "2024-06-01T20:00:00Z" << utc(2024, 6, 1, 20) << "2024-06-02";
        QTest::newRow("UTC with fraction") << "2024-06-01T00:30:00.123Z" << utc(2024, 6, 1, 0, 30).addMSecs(123) << "2024-06-01";
        QTest::newRow("offset +08:00") << "2024-06-01T08:00:00+08:00" << utc(2024, 6, 1) << "2024-06-01";
        QTest::newRow("offset -05:00, next local day") << "2024-06-01T22:00:00-05:00" << utc(2024, 6, 2, 3) << "2024-06-02";
        QTest::newRow("garbage") << "garbage" << QDateTime() << "";
        QTest::newRow("date-like garbage") << "2024-06-01garbage" << QDateTime() << "";
        QTest::newRow("month 13") << "2024-13-01" << QDateTime() << "";
        QTest::newRow("empty") << "" << QDateTime() << "";
    }
    void read()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        QFETCH(QString, date);
        const QVariant read = texts.moment(text);
        QCOMPARE(read.isValid(), moment.isValid());
        if (moment.isValid())
            QCOMPARE(read.toDateTime().toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
        QCOMPARE(texts.date(text), date);
    }
};

QTEST_GUILESS_MAIN(TestTimeTexts)
#include "tst_time_texts.moc"
