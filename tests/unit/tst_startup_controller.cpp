#include "app/kivo_app.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/startup_controller.h"

#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "util/app_info.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

class TestStartupController : public QObject
{
    Q_OBJECT
    ServiceRegistry registry;

private slots:
    void route_data()
    {
        QTest::addColumn<QString>("udid");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("route");
        QTest::newRow("first start: no udid yet") << "" << "" << "/welcome";
        QTest::newRow("udid and token") << "u-1" << "t-1" << "/home";
        QTest::newRow("udid without token") << "u-1" << "" << "/welcome";
        QTest::newRow("token without udid") << "" << "t-1" << "/welcome";
    }
    void route()
    {
        QFETCH(QString, udid);
        QFETCH(QString, token);
        QTEST(startupRoute(udid, token), "route");
    }

    void identityFirstThenThePauseThenTheRoute()
    {
        Router router(registry);
        router.replaceAll("/startup");
        bool identityRead = false;
        QString udidSeen;
        StartupController::Sources sources{
            [&]() -> QCoro::Task<> {
                identityRead = true;
                co_return;
            },
            [&] {
                udidSeen = identityRead ? "u-1" : "";
                return udidSeen;
            },
            [] { return QStringLiteral("t-1"); },
            [] { return QStringLiteral("Kivo VPN"); },
        };
        StartupController startup(router, sources, 150ms);
        QElapsedTimer clock;
        clock.start();
        startup.start();
        QCOMPARE(udidSeen, QStringLiteral("u-1")); // read after the identity
        QCOMPARE(startup.appName(), QStringLiteral("Kivo VPN"));
        QCOMPARE(router.currentRoute(), QStringLiteral("/startup")); // the logo stays meanwhile
        QTRY_COMPARE(router.currentRoute(), QStringLiteral("/home"));
        QVERIFY(clock.elapsed() >= 140);
        QCOMPARE(router.depth(), 1); // the whole stack was replaced
    }

    // The application's sources: the stored device identifier and session decide.
    void applicationSources_data()
    {
        QTest::addColumn<QString>("udid");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("route");
        QTest::newRow("known device, signed in") << "u-9" << "t-9" << "/home";
        QTest::newRow("known device, no session") << "u-9" << "" << "/welcome";
        QTest::newRow("new device") << "" << "t-9" << "/welcome";
    }
    void applicationSources()
    {
        QFETCH(QString, udid);
        QFETCH(QString, token);
        QTemporaryDir dir;
        ServiceRegistry services;
        auto *settings = services.put(SettingService::init(dir.path()));
        if (!udid.isEmpty())
            settings->setString(SettingKeys::udid, udid);
        auto *session = services.put(SessionService::init(*settings));
        if (!token.isEmpty())
            session->setToken(token, 1);
        services.put(new AppInfo(*settings, [] { return std::optional<DeviceInfo>(); }));
        Router router(services);
        StartupController startup(router, KivoApp::startupSources(services), 1ms);
        startup.start();
        QTRY_VERIFY(!router.currentRoute().isEmpty());
        QTEST(router.currentRoute(), "route");
        services.clear();
    }

    void nameDefaultsToKivo()
    {
        Router router(registry);
        StartupController startup(router, {}, 10ms);
        QCOMPARE(startup.appName(), QStringLiteral("Kivo"));
        startup.start();
        QTRY_COMPARE(router.currentRoute(), QStringLiteral("/welcome"));
    }
};

QTEST_MAIN(TestStartupController)
#include "tst_startup_controller.moc"
