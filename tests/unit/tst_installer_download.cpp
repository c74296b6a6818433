// The download dialog's figures: the share floored, an unknown or zero total shown as
// indeterminate rather than divided by, and 100 once done.
#include "controllers/installer_download.h"

#include <QtTest>

class TestInstallerDownload : public QObject
{
    Q_OBJECT
private slots:
    void figures_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("finish"); // 0 running, 1 done, 2 failed
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("fraction");
        QTest::newRow("start") << 0LL << 5000000LL << 0 << true << 0 << 0.0;
        QTest::newRow("floored, not rounded") << 4999LL << 10000LL << 0 << true << 49 << 0.4999;
        QTest::newRow("just short of the end") << 9999LL << 10000LL << 0 << true << 99 << 0.9999;
        QTest::newRow("complete") << 10000LL << 10000LL << 0 << true << 100 << 1.0;
        QTest::newRow("more than announced") << 12000LL << 10000LL << 0 << true << 100 << 1.0;
        QTest::newRow("no length") << 300LL << -1LL << 0 << false << -1 << 0.0;
        QTest::newRow("zero length") << 300LL << 0LL << 0 << false << -1 << 0.0;
        QTest::newRow("done without a length") << 300LL << -1LL << 1 << true << 100 << 1.0;
        QTest::newRow("failed midway") << 2500LL << 10000LL << 2 << true << 25 << 0.25;
        QTest::newRow("failed without a length") << 300LL << -1LL << 2 << false << -1 << 0.0;
    }
    void figures()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, finish);
        QFETCH(bool, known);
        QFETCH(int, percent);
        QFETCH(double, fraction);
        InstallerDownload download;
        download.progress(received, total);
        if (finish)
            download.finish(finish == 1 ? InstallerDownload::State::Done : InstallerDownload::State::Failed);
        QCOMPARE(download.known(), known);
        QCOMPARE(download.percent(), percent);
        QCOMPARE(download.fraction(), fraction);
    }
};

QTEST_GUILESS_MAIN(TestInstallerDownload)
#include "tst_installer_download.moc"
