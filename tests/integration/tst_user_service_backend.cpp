#include "await_task.h"
#include "backend_rpc.h"
#include "dududur/http_client.h"
#include "rpc/jrpc.h"
#include "rpc/node_proxy.h"
#include "rpc/user_proxy.h"
#include "services/node_service.h"
#include "services/ping_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "test_support.h"
#include "util/app_info.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {
constexpr qint64 kDemoUser = 10001;  // PRO
constexpr qint64 kTrialUser = 10002; // expired trial
} // namespace

// The user, node and latency services against the stand-in back end over real HTTP.
class TestUserServiceBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;
    std::unique_ptr<UserService> m_users;

    void signIn(qint64 user)
    {
        const SessionGrant grant = awaitTask(UserProxy(*m_fx.rpc).login(QString::number(user), QStringLiteral("kivo1234")));
        QCOMPARE(grant.id, user);
        m_users->reset();
        m_fx.session->setToken(grant.token, grant.id);
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("testing/backend/server.py is absent: the stand-in back end is needed for these tests");
        QVERIFY(m_fx.start());
        m_fx.appInfo->updateUdid(awaitTask(UserProxy(*m_fx.rpc).udid(m_fx.appInfo->fingerprint())));
        m_users.reset(UserService::init(*m_fx.settings, *m_fx.rpc));
    }

    void signedInUserAndPlans()
    {
        signIn(kDemoUser);
        QVERIFY(awaitTask(m_users->updateInfo()));
        QCOMPARE(m_users->username(), QString::number(kDemoUser));
        QVERIFY(!m_users->inviteCode().isEmpty());
        QVERIFY(awaitTask(m_users->updatePlans(true)));
        const std::optional<UserPlan> current = m_users->currentPlan();
        QVERIFY(current);
        QCOMPARE(current->type, 1);
        QCOMPARE(m_fx.settings->getString(QStringLiteral("10001:current_plan")), std::optional(current->toString()));
    }

    void storedPlanIsNotSeenByAnotherUser()
    {
        signIn(kDemoUser);
        awaitTask(m_users->updatePlans());
        signIn(kTrialUser);
        QVERIFY(!m_users->currentPlanWithCache());
        signIn(kDemoUser);
        QCOMPARE(m_users->currentPlanWithCache()->type, 1); // before this run's plans arrive
    }

    void chosenNodeIsAcquiredAndMeasured()
    {
        signIn(kDemoUser);
        awaitTask(m_users->updatePlans());
        const QList<NodeGroup> groups = awaitTask(NodeProxy(*m_fx.rpc).list(true));
        QVERIFY(!groups.isEmpty() && !groups[0].items.isEmpty());
        const Node node = groups[0].items[0];
        const std::unique_ptr<NodeService> nodes(NodeService::init(*m_fx.settings, *m_users, *m_fx.rpc));
        nodes->setCurrent(node);
        QVERIFY(awaitTask(nodes->acquireCurrent()).value(QStringLiteral("uri")).toString().startsWith("ssr://"));

        m_fx.backend->control(QStringLiteral("echo_delay"), QJsonObject{{"ms", 100}});
        PingService ping;
        QElapsedTimer clock;
        clock.start();
        const int latency = awaitTask(ping.ping(node.address, quint16(node.port)));
        // At least the echo's delay, lowered; at most half the time the call took (a busy machine
        // stretches it).
        QVERIFY2(latency >= 31 && latency <= clock.elapsed() / 2,
                 qPrintable(QStringLiteral("%1 ms in %2 ms").arg(latency).arg(clock.elapsed())));
        m_fx.backend->control(QStringLiteral("echo_delay"), QJsonObject{{"ms", -1}});
        PingService fresh;
        QCOMPARE(awaitTask(fresh.ping(node.address, quint16(node.port))), -1);
        m_fx.backend->control(QStringLiteral("echo_delay"), QJsonObject{{"ms", 0}});
    }
};

QTEST_GUILESS_MAIN(TestUserServiceBackend)
#include "tst_user_service_backend.moc"
