#include "util/datetime.h"
#include "util/human_duration.h"
#include "util/human_size.h"

#include <QtTest>

namespace {
constexpr qint64 kMB = 1048576;
constexpr qint64 kGB = 1024 * kMB;
} // namespace

class TestDisplayFormat : public QObject
{
    Q_OBJECT

private slots:
    void humanSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        const qint64 hundred = 100 * kGB;
        const qint64 used = qint64(99.99 * double(kGB));
        QTest::newRow("nothing") << qint64(0) << qint64(0) << "0MB";
        QTest::newRow("under 1 MB") << kMB - 1 << qint64(0) << "0MB";
        QTest::newRow("512 MB total") << 512 * kMB << qint64(0) << "512MB";
        QTest::newRow("1023 MB") << 1023 * kMB << qint64(0) << "1023MB";
        QTest::newRow("exactly 1 GB drops .0") << kGB << qint64(0) << "1GB";
        QTest::newRow("1.5 GB") << kGB + 512 * kMB << qint64(0) << "1.5GB";
        QTest::newRow("100 GB total drops .0") << hundred << qint64(0) << "100GB";
        QTest::newRow("99.99 of 100 GB used") << used << hundred << "99.9GB";
        QTest::newRow("remaining 0.01 of 100 GB") << hundred - used << hundred << "10MB";
        QTest::newRow("within 1 MB under 3 GB") << 3 * kGB - kMB / 2 << 3 * kGB << "3.0GB";
        QTest::newRow("equal to the total") << 3 * kGB << 3 * kGB << "3.0GB";
        QTest::newRow("2 MB under 3 GB never reads as the total") << 3 * kGB - 2 * kMB << 3 * kGB << "2.9GB";
        QTest::newRow("half of 3 GB") << 3 * kGB / 2 << 3 * kGB << "1.5GB";
        QTest::newRow("from 1000 GB whole") << 1500 * kGB + 700 * kMB << qint64(0) << "1500GB";
    }
    void humanSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, total);
        QTEST(toHumanSize(bytes, total), "text");
    }

    void humanDuration_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("90000 s") << qint64(90000) << "1天";
        QTest::newRow("one day") << qint64(86400) << "1天";
        QTest::newRow("just under a day") << qint64(86399) << "23小時";
        QTest::newRow("3000 s") << qint64(3000) << "50分鐘";
        QTest::newRow("just under an hour") << qint64(3599) << "59分鐘";
        QTest::newRow("one hour") << qint64(3600) << "1小時";
        QTest::newRow("7200 s") << qint64(7200) << "2小時";
        QTest::newRow("30 days") << qint64(30 * 86400 + 5) << "30天";
    }
    void humanDuration()
    {
        QFETCH(qint64, seconds);
        QTEST(toHuman(seconds), "text");
    }

    void localString()
    {
        const QDateTime local(QDate(2025, 1, 31), QTime(23, 59, 59, 120));
        QCOMPARE(toLocalString(local), "2025-01-31 23:59:59");
        QCOMPARE(toLocalString(local.toUTC()), "2025-01-31 23:59:59");
    }
};

QTEST_GUILESS_MAIN(TestDisplayFormat)
#include "tst_display_format.moc"
