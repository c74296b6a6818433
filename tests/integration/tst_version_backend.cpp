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
#include "build_config.h"
#include "dududur/http_client.h"
#include "dududur/secure_dio.h"
#include "platform/url_launcher.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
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
    QTemporaryDir m_temp;
    QList<QPair<QUrl, QVariantMap>> m_dialogs;
    QList<int> m_dialogUids;
    QSet<int> m_closed;

    std::unique_ptr<Version> checker()
    {
        return std::make_unique<Version>(Version::Deps{
            .rpc = *m_fx.rpc,
            .messenger = m_messenger,
            .alerts = *m_alerts,
            .router = *m_router,
            .launcher = m_launcher,
            .openUrl = [this](const QString &uri) { m_pages << uri; return true; },
            .verifier = std::make_shared<DigestVerifier>(QByteArray::fromBase64(BuildConfig::updatePubkey)),
            .makeClient =
                [] {
                    auto client = HttpClient::create();
                    secureDio(*client, QUrl(QStringLiteral("http://secure.kivo.test/") + BackendProcess::pinnedFingerprint()));
                    return client;
                },
            .terminate = [this] { ++m_terminated; },
            .tempRoot = m_temp.path(),
        });
    }

    // Offers an installer of the given size over the TLS port; changes: what to alter in the
    // answer's claims. Returns the file's address.
    QString offerInstaller(const QJsonObject &file, const QJsonObject &changes = {})
    {
        QJsonObject answer = m_fx.backend->control(QStringLiteral("update_file"), file).toObject();
        answer["uri"] = QStringLiteral("https://127.0.0.1:%1/updates/%2").arg(m_fx.backend->tlsPort()).arg(file["name"].toString());
        answer["name"] = QStringLiteral("2.1");
        answer["notes"] = QString();
        answer["type"] = 1;
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it->isNull())
                answer.remove(it.key());
            else
                answer[it.key()] = *it;
        }
        m_fx.backend->control(QStringLiteral("version"), QJsonObject{{"answer", answer}});
        return answer["uri"].toString();
    }
    int downloads(const QString &name)
    {
        return m_fx.backend->control(QStringLiteral("requests?path=/updates/") + name, {}, "GET").toArray().size();
    }
    // Starts a check, waits for the alert and presses "升級": the progress dialog's state.
    InstallerDownload *upgrade(Version &version)
    {
        version.check(true);
        if (!QTest::qWaitFor([this] { return m_dialogs.size() == 1; }, 10000))
            return nullptr;
        m_alerts->press(m_dialogUids.first(), true);
        if (!QTest::qWaitFor([this] { return m_dialogs.size() == 2; }, 10000))
            return nullptr;
        return m_dialogs.last().second.value("download").value<InstallerDownload *>();
    }
    bool dialogOpen(int index) const { return index < m_dialogUids.size() && !m_closed.contains(m_dialogUids[index]); }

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
        m_closed.clear();
        connect(m_router.get(), &Router::dialogClosed, this, [this](int uid, const QVariant &) { m_closed << uid; });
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
        QCOMPARE(props.value("contentSource").toUrl(), Version::kNotesSource);
        QCOMPARE(props.value("contentProperties").toMap().value("text").toString(), QStringLiteral("<b>修正</b>"));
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

    // Progress from 0 to 1 with floored percentages, "下載完成", the verified file opened and the
    // dialog closed; "升級" again opens the kept file without a second download, and the next
    // check deletes it.
    void verifiedDownloadOpens_data()
    {
        QTest::addColumn<bool>("length");
        QTest::newRow("with length") << true;
        QTest::newRow("no length") << false;
    }
    void verifiedDownloadOpens()
    {
        QFETCH(bool, length);
        offerInstaller({{"name", "ok.deb"}, {"bytes", 600000}, {"rate", 400000}, {"length", length}});
        auto version = checker();
        QPointer<InstallerDownload> state = upgrade(*version);
        QVERIFY(state);
        QList<int> percents;
        QList<bool> known;
        connect(state, &InstallerDownload::changed, this, [&] {
            percents << state->percent();
            known << state->known();
        });
        QTRY_VERIFY_WITH_TIMEOUT(!dialogOpen(1), 15000);
        QCOMPARE(m_launcher.opened.size(), 1);
        const QString path = m_launcher.opened.first().toLocalFile();
        QCOMPARE(version->installer(), path);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(QFileInfo(path).dir().path().startsWith(m_temp.path()), true);
        QCOMPARE(QFile(QFileInfo(path).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(percents.size() > 2);
        QCOMPARE(percents.last(), 100);
        if (length) {
            QVERIFY(std::is_sorted(percents.begin(), percents.end()));
            QVERIFY(percents.first() < 100);
        } else {
            QCOMPARE(percents.first(), -1); // no share shown while the total is unknown
            QCOMPARE(known.first(), false);
        }

        m_alerts->press(m_dialogUids.first(), true); // "升級" again on the open alert
        QCOMPARE(m_launcher.opened.size(), 2);
        QCOMPARE(downloads("ok.deb"), 1);

        m_alerts->press(m_dialogUids.first(), false);
        QTRY_VERIFY(!version->checking());
        m_fx.backend->control(QStringLiteral("version"), QJsonObject{{"answer", QJsonValue()}});
        awaitTask(version->checkVersion(false));
        QVERIFY(!QFileInfo::exists(path));
    }

    // Whatever does not match the claims is refused: "下載失敗", the file gone, nothing opened.
    void unverifiedDownloadFails_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::addColumn<QJsonObject>("changes");
        QTest::newRow("a wrong byte") << true << QJsonObject();
        QTest::newRow("wrong sha256") << false << QJsonObject{{"sha256", QString(64, QLatin1Char('0'))}};
        QTest::newRow("no sha256") << false << QJsonObject{{"sha256", QJsonValue()}};
        QTest::newRow("bad signature") << false << QJsonObject{{"signature", QString::fromLatin1(QByteArray(64, 'x').toBase64())}};
        QTest::newRow("no signature") << false << QJsonObject{{"signature", QJsonValue()}};
    }
    void unverifiedDownloadFails()
    {
        QFETCH(bool, corrupt);
        QFETCH(QJsonObject, changes);
        offerInstaller({{"name", "bad.deb"}, {"bytes", 200000}, {"corrupt", corrupt}}, changes);
        auto version = checker();
        QPointer<InstallerDownload> state = upgrade(*version);
        QVERIFY(state);
        QTRY_COMPARE_WITH_TIMEOUT(state->state(), InstallerDownload::State::Failed, 15000);
        QVERIFY(dialogOpen(1));
        QVERIFY(m_launcher.opened.isEmpty());
        QVERIFY(version->installer().isEmpty());
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort).size(), 0);
        const QStringList dirs = QDir(m_temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &dir : dirs)
            QVERIFY(QDir(m_temp.filePath(dir)).isEmpty());
        state->press(); // "關閉"
        QVERIFY(!dialogOpen(1));
    }

    // "取消" midway: the dialog goes, no file is left and nothing is opened.
    void cancelMidway()
    {
        offerInstaller({{"name", "slow.deb"}, {"bytes", 2000000}, {"rate", 200000}});
        auto version = checker();
        QPointer<InstallerDownload> state = upgrade(*version);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->percent() > 0, 10000);
        state->press();
        QVERIFY(!dialogOpen(1));
        QTRY_VERIFY(!state);
        QVERIFY(m_launcher.opened.isEmpty());
        const QStringList dirs = QDir(m_temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &dir : dirs)
            QVERIFY(QDir(m_temp.filePath(dir)).isEmpty());
    }

    // The screen of the checker closes midway: the download stops and leaves no file.
    void checkerGoneMidway()
    {
        offerInstaller({{"name", "gone.deb"}, {"bytes", 2000000}, {"rate", 200000}});
        auto version = checker();
        QPointer<InstallerDownload> state = upgrade(*version);
        QVERIFY(state);
        QTRY_VERIFY_WITH_TIMEOUT(state->percent() > 0, 10000);
        version.reset();
        const auto leftFiles = [this] {
            int files = 0;
            for (const QString &dir : QDir(m_temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                files += QDir(m_temp.filePath(dir)).entryList(QDir::Files | QDir::Hidden).size();
            return files;
        };
        QTRY_COMPARE(leftFiles(), 0);
        QVERIFY(m_launcher.opened.isEmpty());
    }

    void forcedCancelEndsTheProgram()
    {
        QJsonObject forced{{"name", "3"}, {"notes", ""}, {"uri", "https://example.test"}, {"type", 2}, {"force", true}};
        m_fx.backend->control(QStringLiteral("version"), QJsonObject{{"answer", forced}});
        auto version = checker();
        version->check(false);
        QTRY_COMPARE(m_dialogs.size(), 1);
        m_alerts->dismiss(m_dialogUids.first()); // a click outside does nothing
        QVERIFY(dialogOpen(0));
        m_alerts->press(m_dialogUids.first(), false);
        QCOMPARE(m_terminated, 1);
        m_alerts->press(m_dialogUids.first(), true); // "前往"
        QCOMPARE(m_pages, QStringList{"https://example.test"});
    }
};

QTEST_GUILESS_MAIN(TestVersionBackend)
#include "tst_version_backend.moc"
