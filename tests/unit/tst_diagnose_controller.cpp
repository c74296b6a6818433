// The network diagnosis's run over scripted checks: the grades of each step, where a failure
// ends the run, the transport reset and its restore, cancelling, overlapping runs, and the
// stored contacts it offers.
#include "await_task.h"
#include "controller_fixture.h"
#include "test_mode.h"

#include "controllers/diagnose_controller.h"
#include "rpc/jrpc_error.h"
#include "services/setting_service.h"
#include "util/network_error.h"
#include "util/setting_keys.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>
#include <QtTest>

namespace {
using Steps = DiagnoseController::Steps;

// One answer of a scripted check: a value, a back-end error, a network failure, or a wait for
// the run's cancellation (then the cancelled request's failure).
enum class Answer { Ok, Service, Network, UntilCancelled };

QCoro::Task<void> untilCancelled(std::shared_ptr<HttpCancelToken> token)
{
    if (!token->isCancelled())
        co_await qCoro(token.get(), &HttpCancelToken::cancelled);
    throw NetworkError(NetworkError::Kind::Cancelled, token->reason());
}

QCoro::Task<void> after(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QList<int> grades(int a, int b, int c)
{
    return {a, b, c};
}
} // namespace
Q_DECLARE_METATYPE(Answer)

class TestDiagnoseController : public QObject
{
    Q_OBJECT

    // The scripted world of one run.
    struct World
    {
        int status = 200;
        Answer page = Answer::Ok;
        std::optional<QString> overseas = QStringLiteral("1.2.3.4");
        std::optional<QString> mainland = QStringLiteral("5.6.7.8");
        int overseasDelayMs = 0;
        QList<Answer> probes{Answer::Ok, Answer::Ok};
        QList<qint64> probeTests;
        int resets = 0;
        int restores = 0;
        int lookups = 0;
        int lookupsDone = 0;

        Steps steps()
        {
            Steps s;
            s.fetchPage = [this](std::shared_ptr<HttpCancelToken> token) -> QCoro::Task<int> {
                if (page == Answer::UntilCancelled)
                    co_await untilCancelled(token);
                if (page == Answer::Network)
                    throw NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused"));
                co_return status;
            };
            s.resolve = [this](bool international) -> QCoro::Task<std::optional<QString>> {
                ++lookups;
                if (international && overseasDelayMs > 0)
                    co_await after(overseasDelayMs); // a lookup is not aborted by a cancel
                ++lookupsDone;
                co_return international ? overseas : mainland;
            };
            s.probe = [this](qint64 test, std::shared_ptr<HttpCancelToken> token) -> QCoro::Task<void> {
                probeTests << test;
                const Answer answer = probes.value(int(probeTests.size()) - 1, Answer::Ok);
                if (answer == Answer::UntilCancelled)
                    co_await untilCancelled(token);
                if (answer == Answer::Network)
                    throw NetworkError(NetworkError::Kind::ReceiveTimeout, QStringLiteral("timeout"));
                if (answer == Answer::Service)
                    throw JrpcError(-500, QStringLiteral("refused"));
            };
            s.resetTransport = [this]() -> QCoro::Task<void> {
                ++resets;
                co_return;
            };
            s.restoreTransport = [this]() -> QCoro::Task<void> {
                ++restores;
                co_return;
            };
            return s;
        }
    };

    std::unique_ptr<DiagnoseController> make(ControllerFixture &backend, World &world)
    {
        DiagnoseController::Timing timing;
        timing.pause = std::chrono::milliseconds(5);
        timing.leavePause = std::chrono::milliseconds(5);
        timing.settleLimit = std::chrono::milliseconds(200);
        return std::make_unique<DiagnoseController>(
            DiagnoseController::Deps{.vpn = *backend.vpn, .settings = *backend.settings, .steps = world.steps(), .timing = timing});
    }

private slots:
    void grading_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Answer>("page");
        QTest::addColumn<bool>("overseas");
        QTest::addColumn<bool>("mainland");
        QTest::addColumn<QList<Answer>>("probes");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QList<qint64>>("probeTests");
        QTest::addColumn<int>("restores");
        const QList<Answer> ok{Answer::Ok};
        QTest::newRow("all passed") << 200 << Answer::Ok << true << true << ok << grades(1, 1, 1) << QList<qint64>{1} << 0;
        QTest::newRow("204 is amber, run goes on") << 204 << Answer::Ok << true << true << ok << grades(2, 1, 1)
                                                   << QList<qint64>{1} << 0;
        QTest::newRow("404 ends the run") << 404 << Answer::Ok << true << true << ok << grades(3, 0, 0) << QList<qint64>{} << 0;
        QTest::newRow("502 ends the run") << 502 << Answer::Ok << true << true << ok << grades(3, 0, 0) << QList<qint64>{} << 0;
        QTest::newRow("no status ends the run") << 0 << Answer::Ok << true << true << ok << grades(3, 0, 0) << QList<qint64>{} << 0;
        QTest::newRow("refused ends the run") << 200 << Answer::Network << true << true << ok << grades(3, 0, 0)
                                              << QList<qint64>{} << 0;
        QTest::newRow("only mainland resolves") << 200 << Answer::Ok << false << true << ok << grades(1, 2, 1)
                                                << QList<qint64>{1} << 0;
        QTest::newRow("nothing resolves") << 200 << Answer::Ok << false << false << ok << grades(1, 3, 1)
                                          << QList<qint64>{1} << 0;
        QTest::newRow("back-end error still passes") << 200 << Answer::Ok << true << true << QList<Answer>{Answer::Service}
                                                     << grades(1, 1, 1) << QList<qint64>{1} << 0;
        QTest::newRow("dropped once, then answered") << 200 << Answer::Ok << true << true
                                                     << QList<Answer>{Answer::Network, Answer::Ok} << grades(1, 1, 2)
                                                     << QList<qint64>{1, 2} << 0;
        QTest::newRow("dropped twice: restored") << 200 << Answer::Ok << true << true
                                                 << QList<Answer>{Answer::Network, Answer::Network} << grades(1, 1, 3)
                                                 << QList<qint64>{1, 2} << 1;
        QTest::newRow("dropped, then back-end error") << 200 << Answer::Ok << true << true
                                                      << QList<Answer>{Answer::Network, Answer::Service} << grades(1, 1, 2)
                                                      << QList<qint64>{1, 2} << 0;
    }
    void grading()
    {
        QFETCH(int, status);
        QFETCH(Answer, page);
        QFETCH(bool, overseas);
        QFETCH(bool, mainland);
        QFETCH(QList<Answer>, probes);
        QFETCH(QList<int>, expected);
        QFETCH(QList<qint64>, probeTests);
        QFETCH(int, restores);
        ControllerFixture backend;
        World world;
        world.status = status;
        world.page = page;
        world.overseas = overseas ? std::optional<QString>(QStringLiteral("1.2.3.4")) : std::nullopt;
        world.mainland = mainland ? std::optional<QString>(QStringLiteral("5.6.7.8")) : std::nullopt;
        world.probes = probes;
        auto diagnosis = make(backend, world);
        QCOMPARE(diagnosis->buttonLabel(), QStringLiteral("開始診斷"));
        QCOMPARE(diagnosis->stateText(), QStringLiteral("診斷未開始"));
        awaitTask(diagnosis->diagnose());
        QCOMPARE(diagnosis->state(), int(DiagnoseController::finished));
        QCOMPARE(diagnosis->stateText(), QStringLiteral("診斷已完成"));
        QCOMPARE(diagnosis->buttonLabel(), QStringLiteral("重新診斷"));
        QCOMPARE(diagnosis->results(), expected);
        QCOMPARE(world.probeTests, probeTests);
        QCOMPARE(world.resets, probeTests.size() == 2 ? 1 : 0);
        QCOMPARE(world.restores, restores);
        // The mainland resolvers are asked only when the overseas ones found nothing.
        if (expected[1] > 0)
            QCOMPARE(world.lookups, overseas ? 1 : 2);
    }

    // A cancel during the page check leaves every row ungraded and ends cancelled.
    void cancelDuringTheFirstStep()
    {
        ControllerFixture backend;
        World world;
        world.page = Answer::UntilCancelled;
        auto diagnosis = make(backend, world);
        diagnosis->press();
        QTRY_COMPARE(diagnosis->results()[0], int(DiagnoseController::measuring));
        QCOMPARE(diagnosis->buttonLabel(), QStringLiteral("取消診斷"));
        QCOMPARE(diagnosis->stateText(), QStringLiteral("正在診斷.."));
        diagnosis->press();
        QCOMPARE(diagnosis->state(), int(DiagnoseController::cancelling));
        QCOMPARE(diagnosis->stateText(), QStringLiteral("正在取消.."));
        QCOMPARE(diagnosis->buttonLabel(), QStringLiteral("正在取消"));
        QVERIFY(!diagnosis->buttonEnabled());
        diagnosis->press(); // disabled: nothing happens
        QTRY_COMPARE(diagnosis->state(), int(DiagnoseController::cancelled));
        QCOMPARE(diagnosis->stateText(), QStringLiteral("診斷已取消"));
        QCOMPARE(diagnosis->buttonLabel(), QStringLiteral("重新診斷"));
        for (const int grade : diagnosis->results())
            QVERIFY(grade <= 0);
        QVERIFY(world.probeTests.isEmpty());
    }

    // A cancel during a slow lookup, then at once a new run: the old run wakes up while the new
    // one runs and must neither grade nor go on to the next step.
    void staleRunStaysOut()
    {
        ControllerFixture backend;
        World world;
        world.overseasDelayMs = 300;
        auto diagnosis = make(backend, world);
        diagnosis->press();
        QTRY_COMPARE(diagnosis->results()[1], int(DiagnoseController::measuring));
        awaitTask(diagnosis->cancel());
        QCOMPARE(diagnosis->state(), int(DiagnoseController::cancelled));
        // The new run resolves at once and then waits in its probe.
        world.overseasDelayMs = 0;
        world.probes = {Answer::UntilCancelled};
        diagnosis->press();
        QTRY_COMPARE(world.probeTests.size(), 1);
        QTRY_COMPARE(world.lookupsDone, 2); // the old lookup has returned
        QCoreApplication::processEvents();
        QCOMPARE(world.probeTests.size(), 1);
        QCOMPARE(diagnosis->results(), grades(1, 1, int(DiagnoseController::measuring)));
        QCOMPARE(diagnosis->state(), int(DiagnoseController::running));
        awaitTask(diagnosis->cancel());
    }

    // A cancelled second probe ends the run without a grade; the transport is put back.
    void cancelDuringTheRetry()
    {
        ControllerFixture backend;
        World world;
        world.probes = {Answer::Network, Answer::UntilCancelled};
        auto diagnosis = make(backend, world);
        diagnosis->press();
        QTRY_COMPARE(world.probeTests.size(), 2);
        awaitTask(diagnosis->cancel());
        QTRY_COMPARE(world.restores, 1);
        QCOMPARE(diagnosis->results()[2], int(DiagnoseController::measuring));
        QCOMPARE(diagnosis->state(), int(DiagnoseController::cancelled));
    }

    // Leaving while running cancels first; the controller may go during the wait.
    void leavingCancels()
    {
        ControllerFixture backend;
        World world;
        world.page = Answer::UntilCancelled;
        auto diagnosis = make(backend, world);
        diagnosis->press();
        QTRY_COMPARE(diagnosis->results()[0], int(DiagnoseController::measuring));
        awaitTask(diagnosis->_prepareToLeave());
        QCOMPARE(diagnosis->state(), int(DiagnoseController::cancelled));

        auto second = make(backend, world);
        second->press();
        QTRY_COMPARE(second->results()[0], int(DiagnoseController::measuring));
        auto leaving = second->_prepareToLeave();
        second.reset();
        awaitTask(std::move(leaving));
    }

    // A connection is taken down first, without asking; the checks run after it.
    void connectionStoppedFirst()
    {
        QStringList log;
        RecordingMessenger modeMessenger;
        VpnService::Modes modes;
        modes.makeHttpProxy = [&](Proxy::StateCallback onState, VpnService &) {
            return std::make_unique<TestMode>("http", onState, modeMessenger, log);
        };
        ControllerFixture backend(modes);
        QVERIFY(awaitTask(backend.vpn->connect(QStringLiteral("ss://node"), backend.vpn->activeProxyMode())));
        QTRY_COMPARE(backend.vpn->state(), ProxyState::connected);
        World world;
        auto diagnosis = make(backend, world);
        awaitTask(diagnosis->diagnose());
        QCOMPARE(backend.vpn->state(), ProxyState::disconnected);
        QCOMPARE(diagnosis->results(), grades(1, 1, 1));
        QCOMPARE(backend.router.currentDialogName(), QString()); // no question asked
    }

    // The stored contacts, each only when known; the mail link keeps the address whole.
    void contacts_data()
    {
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("group");
        QTest::newRow("none") << "" << "" << "";
        QTest::newRow("website") << "https://www.kivo.test" << "" << "";
        QTest::newRow("mail") << "" << "a?cc=b@evil.test&x=1@kivo.test" << "";
        QTest::newRow("group") << "" << "" << "https://t.me/kivo";
        QTest::newRow("all, with markup") << "<b>x</b>" << "support@kivo.test" << "https://t.me/kivo";
    }
    void contacts()
    {
        QFETCH(QString, website);
        QFETCH(QString, email);
        QFETCH(QString, group);
        ControllerFixture backend;
        backend.settings->setString(SettingKeys::sttOfUrl, website.isEmpty() ? std::nullopt : std::optional(website));
        backend.settings->setString(SettingKeys::sttEmail, email.isEmpty() ? std::nullopt : std::optional(email));
        backend.settings->setCryptString(SettingKeys::sttGrUrl, group.isEmpty() ? std::nullopt : std::optional(group));
        World world;
        auto diagnosis = make(backend, world);
        QCOMPARE(diagnosis->officialUrl(), website);
        QCOMPARE(diagnosis->email(), email);
        QCOMPARE(diagnosis->groupUrl(), group);
        if (email.isEmpty()) {
            QVERIFY(diagnosis->mailLink().isEmpty());
        } else {
            const QUrl link(diagnosis->mailLink(), QUrl::StrictMode);
            QCOMPARE(link.scheme(), QStringLiteral("mailto"));
            QVERIFY(!link.hasQuery());
            QCOMPARE(link.path(QUrl::FullyDecoded), email);
        }
    }
};

QTEST_GUILESS_MAIN(TestDiagnoseController)
#include "tst_diagnose_controller.moc"
