// The update check against the stand-in back end: which notice or alert each answer gives for a
// manual and an automatic check, and an installer address that is not https refused.
#include "await_task.h"
#include "backend_rpc.h"
#include "recording_messenger.h"

#include "app/app_alert_dialog.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/installer_download.h"
#include "controllers/version.h"
#include "dududur/http_client.h"
#include "platform/url_launcher.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {
const RouteDef &testRoutes(const QString &)
{
    static const RouteDef home{"HomePage", {}, false};
    return home;
}

struct RecordingLauncher : UrlLauncher
{
    QList<QUrl> opened;
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};
} // namespace

class TestVersionBackend : public QObject
{
    Q_OBJECT

    BackendRpc m_fx;
    ServiceRegistry m_registry;
    std::unique_ptr<Router> m_router;
    RecordingMessenger m_messenger;
    std::unique_ptr<AppAlertDialog> m_alerts;
    RecordingLauncher m_launcher;
    QStringList m_pages;
    int m_terminated = 0;
    QList<QPair<QUrl, QVariantMap>> m_dialogs;
    QList<int> m_dialogUids;

    std::unique_ptr<Version> checker()
    {
        return std::make_unique<Version>(Version::Deps{
            .rpc = *m_fx.rpc,
            .messenger = m_messenger,
            .alerts = *m_alerts,
            .router = *m_router,
            .launcher = m_launcher,
            .openUrl = [this](const QString &uri) { m_pages << uri; return true; },
            .verifier = std::make_shared<DigestVerifier>(),
            .makeClient = [] { return HttpClient::create(); },
            .terminate = [this] { ++m_terminated; },
            .tempRoot = {},
        });
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("testing/backend/server.py is absent: the stand-in back end is needed for these tests");
        QVERIFY(m_fx.start());
    }

    void init()
    {
        m_fx.backend->control(QStringLiteral("reset"));
        m_router = std::make_unique<Router>(m_registry, testRoutes);
        m_router->replaceAll(QStringLiteral("/home"));
        m_alerts = std::make_unique<AppAlertDialog>(*m_router);
        m_messenger = RecordingMessenger();
        m_launcher.opened.clear();
        m_pages.clear();
        m_terminated = 0;
        m_dialogs.clear();
        m_dialogUids.clear();
        connect(m_router.get(), &Router::dialogOpened, this,
                [this](int uid, const QUrl &source, const QVariantMap &props) {
                    m_dialogs << qMakePair(source, props);
                    m_dialogUids << uid;
                });
    }

    void answers_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::addColumn<QString>("title");  // empty: no alert
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<bool>("dismissible");

        const QJsonObject page{{"name", "2.1"}, {"notes", "<b>修正</b>"}, {"uri", "https://example.test/dl"}, {"type", 2}};
        QJsonObject forced = page;
        forced["force"] = true;
        QJsonObject installer = page;
        installer["type"] = 1;
        installer["force"] = false;
        QTest::newRow("null, manual") << QJsonValue() << true << Version::kUpToDate << "" << "" << false;
        QTest::newRow("null, automatic") << QJsonValue() << false << "" << "" << "" << false;
        QTest::newRow("page, force missing") << QJsonValue(page) << false << "" << "新版本可用 v2.1" << "取消|前往" << true;
        QTest::newRow("page, forced") << QJsonValue(forced) << true << "" << "新版本可用 v2.1" << "結束應用程式|前往" << false;
        QTest::newRow("installer, not forced") << QJsonValue(installer) << true << "" << "新版本可用 v2.1" << "取消|升級" << true;
    }

    void answers()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, manual);
        QFETCH(QString, notice);
        QFETCH(QString, title);
        QFETCH(QString, buttons);
        QFETCH(bool, dismissible);
        m_fx.backend->control(QStringLiteral("version"), QJsonObject{{"answer", answer}});
        auto version = checker();
        version->check(manual);
        if (title.isEmpty()) {
            QTRY_VERIFY(!version->checking());
            QCOMPARE(m_messenger.shown, notice.isEmpty() ? QStringList() : QStringList{notice});
            QVERIFY(m_dialogs.isEmpty());
            return;
        }
        QTRY_COMPARE(m_dialogs.size(), 1);
        const QVariantMap props = m_dialogs.first().second;
        QCOMPARE(props.value("title").toString(), title);
        QCOMPARE(props.value("content").toString(), QStringLiteral("<b>修正</b>"));
        QCOMPARE(props.value("cancelLabel").toString() + "|" + props.value("okLabel").toString(), buttons);
        QCOMPARE(props.value("dismissible").toBool(), dismissible);
        QVERIFY(version->checking()); // until the alert closes
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void failures_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::newRow("manual") << true;
        QTest::newRow("automatic") << false;
    }

    // A back-end error and a dropped connection: notices only when the user asked.
    void failures()
    {
        QFETCH(bool, manual);
        for (const QJsonObject &fault : {QJsonObject{{"method", "system.check_version"}, {"code", -500}, {"times", 1}},
                                        QJsonObject{{"method", "system.check_version"}, {"drop", true}, {"times", 1}}}) {
            m_messenger = RecordingMessenger();
            m_fx.backend->control(QStringLiteral("fault"), fault);
            auto version = checker();
            awaitTask(version->checkVersion(manual));
            QVERIFY(!version->checking());
            QCOMPARE(m_messenger.shown.size() + m_messenger.networkNotices, manual ? 1 : 0);
        }
    }

    void twoQuickChecksMakeOneRequest()
    {
        auto version = checker();
        version->check(true);
        version->check(true);
        QTRY_VERIFY(!version->checking());
        QCOMPARE(m_fx.backend->control(QStringLiteral("requests?path=/api/v1/system/check_version"), {}, "GET")
                     .toArray().size(), 1);
    }

    // Not https: refused before anything is fetched, the dialog says so and nothing is opened.
    void plainInstallerAddressRefused()
    {
        const QJsonObject installer{{"name", "2.1"}, {"notes", ""}, {"uri", m_fx.backendUrl() + "/updates/app.deb"}, {"type", 1}};
        m_fx.backend->control(QStringLiteral("version"), QJsonObject{{"answer", installer}});
        auto version = checker();
        version->check(true);
        QTRY_COMPARE(m_dialogs.size(), 1);
        m_alerts->press(m_dialogUids.first(), true); // "升級"
        QTRY_COMPARE(m_dialogs.size(), 2);
        QCOMPARE(m_dialogs.last().first, Version::kProgressSource);
        auto *state = m_dialogs.last().second.value("download").value<InstallerDownload *>();
        QVERIFY(state);
        QTRY_COMPARE(state->state(), InstallerDownload::State::Failed);
        QVERIFY(m_launcher.opened.isEmpty());
        QVERIFY(version->installer().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVersionBackend)
#include "tst_version_backend.moc"
