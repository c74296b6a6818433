#include "controllers/network_test_grades.h"

#include <QtTest>

using namespace NetworkTestGrades;

namespace {
// answered echoes of ms each, out of ten
Echoes echoes(int answered, qint64 ms)
{
    Echoes result;
    for (int i = 0; i < answered; ++i)
        result.add(ms);
    return result;
}

Echoes answers(std::initializer_list<qint64> ms)
{
    Echoes result;
    for (qint64 each : ms)
        result.add(each);
    return result;
}
} // namespace

class TestNetworkTestGrades : public QObject
{
    Q_OBJECT

private slots:
    // The thresholds of the three echo measures: poor above 990 ms or 90 % loss, fair above the
    // step's latency (200 or 400 ms) or with any loss.
    void echoGrades_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("fairAbove");
        QTest::addColumn<int>("grade");
        QTest::newRow("no answer: 1000 ms, 100 %") << 0 << qint64(0) << 200.0 << int(poor);
        QTest::newRow("991 ms") << 10 << qint64(991) << 200.0 << int(poor);
        QTest::newRow("990 ms") << 10 << qint64(990) << 200.0 << int(fair);
        QTest::newRow("one answer: 90 % lost") << 1 << qint64(5) << 200.0 << int(fair);
        QTest::newRow("one lost") << 9 << qint64(5) << 200.0 << int(fair);
        QTest::newRow("201 ms") << 10 << qint64(201) << 200.0 << int(fair);
        QTest::newRow("200 ms") << 10 << qint64(200) << 200.0 << int(good);
        QTest::newRow("0 ms answers count") << 10 << qint64(0) << 200.0 << int(good);
        QTest::newRow("node echo 401 ms") << 10 << qint64(401) << 400.0 << int(fair);
        QTest::newRow("node echo 300 ms") << 10 << qint64(300) << 400.0 << int(good);
    }
    void echoGrades()
    {
        QFETCH(int, answered);
        QFETCH(qint64, ms);
        QFETCH(double, fairAbove);
        QTEST(int(echoGrade(echoes(answered, ms), fairAbove)), "grade");
    }

    void echoMeans()
    {
        QCOMPARE(answers({10, 25}).latency(), 17.5);
        QCOMPARE(answers({10, 25}).loss(), 80.0);
        QCOMPARE(Echoes().latency(), 1000.0);
        QCOMPARE(Echoes().loss(), 100.0);
    }

    void speedGrades_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("poorBelow");
        QTest::addColumn<double>("fairBelow");
        QTest::addColumn<int>("grade");
        QTest::newRow("domestic 99.9 KB/s") << qint64(99900) << qint64(1000) << 100.0 << 4000.0 << int(poor);
        QTest::newRow("domestic 100 KB/s") << qint64(100000) << qint64(1000) << 100.0 << 4000.0 << int(fair);
        QTest::newRow("domestic 3999 KB/s") << qint64(3999000) << qint64(1000) << 100.0 << 4000.0 << int(fair);
        QTest::newRow("domestic 4000 KB/s") << qint64(4000000) << qint64(1000) << 100.0 << 4000.0 << int(good);
        QTest::newRow("international 49 KB/s") << qint64(49000) << qint64(1000) << 50.0 << 2000.0 << int(poor);
        QTest::newRow("international 50 KB/s") << qint64(50000) << qint64(1000) << 50.0 << 2000.0 << int(fair);
        QTest::newRow("international 2000 KB/s") << qint64(2000000) << qint64(1000) << 50.0 << 2000.0 << int(good);
        QTest::newRow("nothing received") << qint64(0) << qint64(8000) << 100.0 << 4000.0 << int(poor);
        QTest::newRow("under a millisecond reads 0") << qint64(5000000) << qint64(0) << 100.0 << 4000.0 << int(poor);
    }
    void speedGrades()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, ms);
        QFETCH(double, poorBelow);
        QFETCH(double, fairBelow);
        QTEST(int(speedGrade(speed(bytes, ms), poorBelow, fairBelow)), "grade");
    }

    void logLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("echo") << logLine(QStringLiteral("本地網路"), echoValue(echoes(10, 35)))
                              << "本地網路: 35.00ms, 0.00%\n";
        QTest::newRow("echo, none answered") << echoValue(Echoes()) << "1000.00ms, 100.00%";
        QTest::newRow("echo, a third of a ms") << echoValue(answers({1, 0, 0})) << "0.33ms, 70.00%";
        QTest::newRow("speed") << logLine(QStringLiteral("本地網速"), speedValue(1234, speed(4193200, 1234)))
                               << "本地網速: 1234ms, 3398.06KB/s\n";
        QTest::newRow("speed, nothing") << speedValue(0, 0.0) << "0ms, 0.00KB/s";
    }
    void logLines()
    {
        QFETCH(QString, line);
        QTEST(line, "expected");
    }
};

QTEST_APPLESS_MAIN(TestNetworkTestGrades)
#include "tst_network_test_grades.moc"
