// Which optional entries the support screen offers: the network test only with all three test
// targets configured and a paying plan in force, redrawn when either changes.
#include "await_task.h"
#include "controller_fixture.h"

#include "controllers/home_controller.h"
#include "controllers/support_controller.h"
#include "services/user_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class TestSupportEntries : public QObject
{
    Q_OBJECT

private slots:
    void networkTest_data()
    {
        QTest::addColumn<int>("targets");
        QTest::addColumn<QJsonObject>("plan");
        QTest::addColumn<bool>("shown");
        const QJsonObject pro = UserPlansFixture::plan(1, 0, 0, 0, "2999-01-01T00:00:00Z");
        const QJsonObject expiredPro = UserPlansFixture::plan(1, 0, 0, 0, "2001-01-01T00:00:00Z");
        const QJsonObject free = UserPlansFixture::plan(0, 0);
        QTest::newRow("3 targets, PRO") << 3 << pro << true;
        QTest::newRow("2 targets, PRO") << 2 << pro << false;
        QTest::newRow("3 targets, free") << 3 << free << false;
        QTest::newRow("2 targets, free") << 2 << free << false;
        QTest::newRow("3 targets, expired PRO") << 3 << expiredPro << false;
        QTest::newRow("2 targets, expired PRO") << 2 << expiredPro << false;
    }
    void networkTest()
    {
        QFETCH(int, targets);
        QFETCH(QJsonObject, plan);
        QFETCH(bool, shown);
        ControllerFixture backend;
        QJsonObject config{{"ncPingUrl", "127.0.0.1"}, {"ncDownloadUrl1", "http://127.0.0.1:1/a"}};
        if (targets == 3)
            config.insert("ncDownloadUrl2", "http://127.0.0.1:1/b");
        backend.answer("/api/v1/system/config", config);
        backend.answer("/api/v1/system/support", QJsonObject());
        backend.answer("/api/v1/users/info", QJsonObject{{"username", "10001"}});
        backend.answerPlans(QJsonArray());
        HomeController home(backend.context(), HomeController::Options());
        SupportController support({.rpc = *backend.rpc, .settings = *backend.settings, .users = *backend.users,
                                   .home = &home, .routeExists = nullptr});
        QSignalSpy redraws(&support, &SupportController::networkTestShownChanged);
        try {
            awaitTask(home._load());
        } catch (const std::exception &) {
            // Only the configuration matters here.
        }
        QCOMPARE(home.networkTestTargets().size(), targets);
        QVERIFY(redraws.count() > 0);
        QVERIFY(!support.networkTestShown()); // no plan known yet

        redraws.clear();
        backend.answerPlans(QJsonArray{plan});
        QVERIFY(awaitTask(backend.users->updatePlans()));
        QVERIFY(redraws.count() > 0);
        QCOMPARE(support.networkTestShown(), shown);
    }

    // Without a home screen (its controllers are gone after a logout) there is no test to offer.
    void noHomeNoNetworkTest()
    {
        ControllerFixture backend;
        backend.answerPlans(QJsonArray{UserPlansFixture::plan(1, 0, 0, 0, "2999-01-01T00:00:00Z")});
        QVERIFY(awaitTask(backend.users->updatePlans()));
        auto *home = new HomeController(backend.context(), HomeController::Options());
        SupportController support({.rpc = *backend.rpc, .settings = *backend.settings, .users = *backend.users,
                                   .home = home, .routeExists = nullptr});
        delete home;
        QVERIFY(!support.networkTestShown());
    }
};

QTEST_GUILESS_MAIN(TestSupportEntries)
#include "tst_support_entries.moc"
