#include "app/swiper_controller.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {
// The view: settles on every requested page at once.
void followMoves(SwiperController &c)
{
    QObject::connect(&c, &SwiperController::moveRequested, &c, [&c](int page, int) { c.setPage(page); });
}
} // namespace

class TestSwiperController : public QObject
{
    Q_OBJECT

private slots:
    void realIndex_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("looping");
        QTest::addColumn<int>("index");
        QTest::newRow("start") << 10000 << 3 << true << 0;
        QTest::newRow("forward wraps") << 10004 << 3 << true << 1;
        QTest::newRow("one back") << 9999 << 3 << true << 2;
        QTest::newRow("far back stays non-negative") << 9995 << 3 << true << 1;
        QTest::newRow("below zero page") << -1 << 4 << true << 3;
        QTest::newRow("no loop") << 2 << 3 << false << 2;
        QTest::newRow("no loop clamps") << 5 << 3 << false << 2;
        QTest::newRow("no pages") << 10000 << 0 << true << 0;
    }
    void realIndex()
    {
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(bool, looping);
        QTEST(SwiperController::realIndex(page, count, looping), "index");
    }

    void loopingNeedsMoreThanOnePage()
    {
        SwiperController c;
        c.setLoop(true);
        c.setCount(1);
        QVERIFY(!c.looping());
        QCOMPARE(c.page(), 0);
        QCOMPARE(c.pageCount(), 1);
        c.setCount(3);
        QVERIFY(c.looping());
        QCOMPARE(c.page(), SwiperController::kVirtualStart);
    }

    void loopingAdvancesEndlessly()
    {
        SwiperController c;
        followMoves(c);
        c.setLoop(true);
        c.setCount(3);
        QSignalSpy changed(&c, &SwiperController::indexChanged);
        for (int i = 0; i < 4; ++i)
            c.gotoNext();
        QCOMPARE(c.index(), 1);
        QCOMPARE(changed.size(), 4);
        QCOMPARE(changed.last().at(0).toInt(), 1);
        c.setPage(SwiperController::kVirtualStart - 1); // dragged back past the first page
        QCOMPARE(c.index(), 2);
    }

    void autoPlayWithoutLoopStopsOnTheLastPage()
    {
        SwiperController c;
        followMoves(c);
        c.setCount(3);
        c.setInterval(20);
        QVERIFY(c.autoPlaying());
        QTRY_COMPARE(c.index(), 2);
        QVERIFY(!c.autoPlaying());
        c.gotoNext(); // on the last page without looping: stays
        QCOMPARE(c.index(), 2);
        QTRY_VERIFY(!c.autoPlaying());
    }

    void startAutoPlayOnlyWhenLooping()
    {
        SwiperController c;
        c.setCount(3);
        c.startAutoPlay(1000);
        QVERIFY(!c.autoPlaying());
        c.setLoop(true);
        c.startAutoPlay(1000);
        QVERIFY(c.autoPlaying());
        c.stopAutoPlay();
        QVERIFY(!c.autoPlaying());
    }

    void firstMoveAfterTheGivenWaitThenTheConfiguredPace()
    {
        SwiperController c;
        followMoves(c);
        c.setLoop(true);
        c.setCount(3);
        c.setInterval(30);
        c.stopAutoPlay();
        // Times of the moves, recorded as they happen: polling would miss 30 ms steps.
        QElapsedTimer clock;
        QList<qint64> movedAt;
        connect(&c, &SwiperController::indexChanged, &c, [&] { movedAt << clock.elapsed(); });
        clock.start();
        c.startAutoPlay(200);
        QTRY_VERIFY_WITH_TIMEOUT(movedAt.size() >= 2, 1000);
        QVERIFY2(movedAt[0] >= 190, qPrintable(QString::number(movedAt[0]))); // the given wait first
        QVERIFY2(movedAt[1] - movedAt[0] < 150, qPrintable(QString::number(movedAt[1] - movedAt[0]))); // back to 30 ms
    }

    void removedControllerLeavesNoTimer()
    {
        auto *c = new SwiperController;
        c->setLoop(true);
        c->setCount(2);
        c->setInterval(10);
        QVERIFY(c->autoPlaying());
        const QList<QTimer *> timers = c->findChildren<QTimer *>();
        delete c;
        QVERIFY(timers.isEmpty()); // the timer is a member, gone with its carousel
    }
};

QTEST_MAIN(TestSwiperController)
#include "tst_swiper_controller.moc"
