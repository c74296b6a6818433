#include "app/router.h"
#include "app/service_registry.h"
#include "await_task.h"
#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "test_support.h"
#include "app/api.h"
#include "util/messenger.h"
#include "recording_messenger.h"

#include <QtTest>
#include <memory>
#include <stdexcept>

namespace {
class MainController : public QObject
{
    Q_OBJECT
};
class ConnectController : public QObject
{
    Q_OBJECT
};
class NodesController : public QObject
{
    Q_OBJECT
};

QCoro::Task<int> succeed()
{
    co_return 7;
}

QCoro::Task<void> succeedVoid()
{
    co_return;
}

QCoro::Task<int> failWith(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    co_return 0;
}

QCoro::Task<void> failVoid(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    co_return;
}

std::exception_ptr failure(const QString &kind)
{
    if (kind == "service")
        return std::make_exception_ptr(JrpcError(1001, QStringLiteral("x")));
    if (kind == "expired")
        return std::make_exception_ptr(JrpcError(JrpcError::kSessionExpired));
    if (kind == "network")
        return std::make_exception_ptr(NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused")));
    return std::make_exception_ptr(std::runtime_error("type error"));
}
} // namespace

class TestApi : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    ServiceRegistry m_registry;
    std::unique_ptr<SettingService> m_settings;
    std::unique_ptr<SessionService> m_session;
    std::unique_ptr<Router> m_router;
    RecordingMessenger m_messenger;
    std::unique_ptr<Api> m_api;
    bool m_vpnActive = false;
    QStringList m_steps;

private slots:
    void init()
    {
        m_registry.clear();
        TestSupport::flushEvents();
        m_settings.reset(SettingService::init(m_dir.path()));
        m_session.reset(SessionService::init(*m_settings));
        m_session->setToken(QStringLiteral("tk"), 42);
        m_settings->setUserString(SettingKeys::currentPlan, QStringLiteral("1|30|0|0|3|null|null|0"));
        m_router = std::make_unique<Router>(m_registry);
        m_router->replaceAll(QStringLiteral("/startup"));
        m_messenger = {};
        m_vpnActive = false;
        m_steps.clear();
        Api::LogoutHooks hooks{
            .vpnActive = [this] { return m_vpnActive; },
            .disconnectVpn = [this]() -> QCoro::Task<void> { m_steps << "disconnect"; co_return; },
            .forgetNode = [this]() -> QCoro::Task<void> { m_steps << "forget node"; co_return; },
        };
        m_api = std::make_unique<Api>(m_registry, *m_router, m_messenger, *m_settings, *m_session, hooks);
    }

    void requestGuard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<int>("networkNotices");
        QTest::newRow("service error") << "service" << false << QStringList{Messenger::kServiceErrorText} << 0;
        QTest::newRow("service error, silent") << "service" << true << QStringList() << 0;
        QTest::newRow("expired session") << "expired" << false << QStringList{Messenger::kServiceErrorText} << 0;
        QTest::newRow("network error") << "network" << false << QStringList() << 1;
        QTest::newRow("network error, silent") << "network" << true << QStringList() << 0;
    }

    void requestGuard()
    {
        QFETCH(QString, kind);
        QFETCH(bool, silent);
        const std::exception_ptr error = failure(kind);
        QCOMPARE(awaitTask(m_api->requestGuard([&] { return failWith(error); }, silent)), std::nullopt);
        QCOMPARE(awaitTask(m_api->requestGuard([&] { return failVoid(error); }, true)), false);
        QTEST(m_messenger.shown, "notices");
        QTEST(m_messenger.networkNotices, "networkNotices");
    }

    void guardsPassResultsAndOtherFailures()
    {
        QCOMPARE(awaitTask(m_api->requestGuard([] { return succeed(); })), std::optional(7));
        QCOMPARE(awaitTask(m_api->sessionGuard([] { return succeed(); })), std::optional(7));
        QCOMPARE(awaitTask(m_api->requestGuard([] { return succeedVoid(); })), true);
        const std::exception_ptr typeError = failure("type");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(m_api->requestGuard([&] { return failWith(typeError); })));
        const std::exception_ptr service = failure("service");
        QVERIFY_THROWS_EXCEPTION(JrpcError, awaitTask(m_api->sessionGuard([&] { return failWith(service); })));
        QVERIFY(m_messenger.shown.isEmpty());
        QVERIFY(m_session->isLogged());
    }

    void expiredSessionInsideSilentRequestGuardLogsOut()
    {
        m_registry.put(new MainController);
        m_registry.put(new ConnectController);
        m_registry.put(new NodesController);
        m_vpnActive = true;
        const std::exception_ptr expired = failure("expired");
        const std::optional<int> result = awaitTask(m_api->requestGuard(
            [&] { return m_api->sessionGuard([&] { return failWith(expired); }); }, true));
        QCOMPARE(result, std::nullopt);
        QVERIFY(!m_session->isLogged());
        QCOMPARE(m_session->id(), 42); // the last user's scoped settings stay addressable
        QCOMPARE(m_settings->getUserString(SettingKeys::currentPlan), std::nullopt);
        QCOMPARE(m_steps, (QStringList{"disconnect", "forget node"}));
        QVERIFY(!m_registry.find<MainController>());
        QVERIFY(!m_registry.find<ConnectController>());
        QVERIFY(m_registry.find<NodesController>());
        // The notice and the navigation come after the current work.
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/startup"));
        TestSupport::flushEvents();
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/welcome"));
        QCOMPARE(m_router->depth(), 1);
        QCOMPARE(m_messenger.shown, QStringList{Api::kSessionExpiredText});
        QCOMPARE(m_messenger.networkNotices, 0);
    }

    void silentLogoutWithoutVpn()
    {
        awaitTask(m_api->sessionLogout(true));
        TestSupport::flushEvents();
        QCOMPARE(m_steps, QStringList{"forget node"});
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/welcome"));
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void repeatedLogoutsEndOnWelcome()
    {
        awaitTask(m_api->sessionLogout());
        awaitTask(m_api->sessionLogout());
        TestSupport::flushEvents();
        QCOMPARE(m_router->currentRoute(), QStringLiteral("/welcome"));
        QCOMPARE(m_router->depth(), 1);
        QVERIFY(!m_session->isLogged());
    }
};

QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
