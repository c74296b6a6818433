// The home screen's start-up load against a scripted back end: what the remote configuration
// and the support information leave in the store, and where a failure ends the load.
#include "await_task.h"
#include "recording_messenger.h"
#include "user_plans_fixture.h"

#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/home_controller.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "app/api.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <memory>

namespace {
const QByteArray kConfig = "/api/v1/system/config";
const QByteArray kSupport = "/api/v1/system/support";
const QByteArray kInfo = "/api/v1/users/info";

// How the back end treats one method.
enum class Answer { Ok, ServiceError, Dropped, DroppedOnce };
} // namespace
Q_DECLARE_METATYPE(Answer)

class TestHomeController : public QObject
{
    Q_OBJECT

    struct Home
    {
        UserPlansFixture backend;
        ServiceRegistry registry;
        Router router{registry};
        RecordingMessenger messenger;
        AppAlertDialog alerts{router};
        std::unique_ptr<NodeService> nodes;
        std::unique_ptr<VpnService> vpn;
        std::unique_ptr<Api> api;
        std::unique_ptr<HomeController> controller;

        Home()
        {
            nodes.reset(NodeService::init(*backend.settings, *backend.users, *backend.rpc));
            vpn = std::make_unique<VpnService>(*backend.settings, VpnService::Modes(), nullptr);
            api = std::make_unique<Api>(registry, router, messenger, *backend.settings, *backend.session,
                                        Api::LogoutHooks());
            backend.answerPlans(QJsonArray());
            backend.answer(kInfo, QJsonObject{{"username", "10001"}});
            controller = std::make_unique<HomeController>(HomeController::Deps{
                .rpc = *backend.rpc,
                .settings = *backend.settings,
                .users = *backend.users,
                .nodes = *nodes,
                .vpn = *vpn,
                .api = *api,
                .alerts = alerts,
                .router = router,
                .dio = nullptr,
                .version = nullptr,
            });
        }

        // The support method's calls: the network layer resends a dropped request at once by
        // itself, so requests less than 75 ms apart belong to one call (the load waits 100 ms
        // before it asks again).
        QElapsedTimer clock;
        QList<qint64> supportTimes;
        int supportCalls() const
        {
            int calls = 0;
            for (qsizetype i = 0; i < supportTimes.size(); ++i)
                calls += i == 0 || supportTimes[i] - supportTimes[i - 1] >= 75 ? 1 : 0;
            return calls;
        }

        void script(const QByteArray &path, Answer answer, const QJsonObject &result)
        {
            const QByteArray body = QJsonDocument(QJsonObject{{"result", result}}).toJson(QJsonDocument::Compact);
            const HttpTestServer::Reply ok{.status = 200, .headers = {{"Content-Type", "application/json"}}, .body = body};
            const HttpTestServer::Reply dropped{.drop = true};
            clock.start();
            backend.server.setHandler(path, [this, path, answer, ok, dropped](const HttpTestServer::Request &) {
                if (path == kSupport)
                    supportTimes << clock.elapsed();
                switch (answer) {
                case Answer::Ok: return ok;
                case Answer::Dropped: return dropped;
                // Every request of the first call fails, resends included.
                case Answer::DroppedOnce: return supportTimes.first() + 75 > clock.elapsed() ? dropped : ok;
                case Answer::ServiceError: break;
                }
                const QJsonObject error{{"code", -500}, {"message", "refused"}};
                return HttpTestServer::Reply{.status = 500,
                                             .headers = {{"Content-Type", "application/json"}},
                                             .body = QJsonDocument(QJsonObject{{"error", error}}).toJson()};
            });
        }

        // Runs the load; true when it went through to the end.
        bool load()
        {
            try {
                awaitTask(controller->_load());
                return true;
            } catch (const std::exception &) {
                return false;
            }
        }
    };

private slots:
    void startupLoad_data()
    {
        QTest::addColumn<Answer>("config");
        QTest::addColumn<Answer>("support");
        QTest::addColumn<QString>("officialUrl");
        QTest::addColumn<int>("supportCalls");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QString>("groupUrl"); // stored encrypted; empty: none

        QTest::newRow("all answered") << Answer::Ok << Answer::Ok << "https://kivo.example" << 1 << true
                                      << "https://t.me/kivo";
        // The remembered official address stands in; the load goes on.
        QTest::newRow("configuration refused") << Answer::ServiceError << Answer::Ok << "https://remembered.example"
                                               << 1 << true << "https://t.me/kivo";
        QTest::newRow("configuration unreachable") << Answer::Dropped << Answer::Ok << "https://remembered.example"
                                                   << 1 << true << "https://t.me/kivo";
        // A network failure is asked once more after the transport starts afresh.
        QTest::newRow("support unreachable once") << Answer::Ok << Answer::DroppedOnce << "https://kivo.example" << 2
                                                  << true << "https://t.me/kivo";
        QTest::newRow("support unreachable twice") << Answer::Ok << Answer::Dropped << "https://kivo.example" << 2
                                                   << false << "";
        QTest::newRow("support refused") << Answer::Ok << Answer::ServiceError << "https://kivo.example" << 1 << false
                                         << "";
    }
    void startupLoad()
    {
        QFETCH(Answer, config);
        QFETCH(Answer, support);
        QFETCH(QString, officialUrl);
        QFETCH(int, supportCalls);
        QFETCH(bool, completed);
        QFETCH(QString, groupUrl);

        Home home;
        SettingService &settings = *home.backend.settings;
        settings.setString(SettingKeys::sttOfUrl, QStringLiteral("https://remembered.example"));
        settings.setString(SettingKeys::sttGrUrl, QStringLiteral("https://legacy.example")); // the plain legacy copy
        home.script(kConfig, config,
                    {{"officialUrl", "https://kivo.example"},
                     {"websiteEnabled", true},
                     {"ncPingUrl", "ping.example:80"},
                     {"ncDownloadUrl1", ""},
                     {"ncDownloadUrl2", "https://dl.example/2"}});
        home.script(kSupport, support, {{"groupUrl", "https://t.me/kivo"}, {"email", "help@kivo.example"}});

        QCOMPARE(home.load(), completed);
        HomeController &controller = *home.controller;
        QCOMPARE(controller.officialUrl(), officialUrl);
        QCOMPARE(settings.getString(SettingKeys::sttOfUrl), officialUrl);
        QCOMPARE(home.supportCalls(), supportCalls);
        // The plain legacy copy goes whether or not the support information arrived.
        QCOMPARE(settings.getString(SettingKeys::sttGrUrl), std::nullopt);
        QCOMPARE(settings.getCryptString(SettingKeys::sttGrUrl).value_or(QString()), groupUrl);
        QCOMPARE(settings.getString(SettingKeys::sttEmail).value_or(QString()),
                 groupUrl.isEmpty() ? QString() : QStringLiteral("help@kivo.example"));
        // User information and plans only after the support information.
        QCOMPARE(home.backend.server.requestCount(kInfo), completed ? 1 : 0);
        if (config == Answer::Ok) {
            QVERIFY(controller.websiteEnabled());
            QCOMPARE(controller.networkTestTargets(),
                     QStringList({QStringLiteral("ping.example:80"), QStringLiteral("https://dl.example/2")}));
        } else {
            QVERIFY(!controller.websiteEnabled());
            QVERIFY(controller.networkTestTargets().isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestHomeController)
#include "tst_home_controller.moc"
