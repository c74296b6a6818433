// The support, questions, document and diagnosis screens in the real window, signed in as the
// demo user against the stand-in back end: each route's binding hands its screen a working
// controller, and the demo's online service (which has no screen) shows no entry.
#include "app_session.h"
#include "backend_rpc.h"

#include "app/router.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "util/setting_keys.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kDemoPassword = QStringLiteral("kivo1234");
} // namespace

class TestSupportWindow : public QObject
{
    Q_OBJECT

    AppSession m_session;

    Router &router() { return m_session.router(); }
    WindowDriver &ui() { return m_session.ui(); }

    // The screen of the route on top, once shown.
    QQuickItem *open(const QString &route, const QString &page)
    {
        router().push(route);
        QQuickItem *item = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((item = ui().item(page)), 5000); }();
        if (item)
            WindowDriver::waitForTransition(item);
        return item;
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_session.startBackend());
        {
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, m_session.baseUrl());
        }
        m_session.backend().control(QStringLiteral("config"), QJsonObject{{"apis", m_session.baseUrl()}});
        QVERIFY(m_session.startClient());
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        router().push(QStringLiteral("/login"));
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("loginPage")));
        ui().type(QStringLiteral("accountInput"), QString::number(kDemoUser));
        ui().type(QStringLiteral("passwordInput"), kDemoPassword);
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        m_session.waitForHomeLoad();
    }
    void cleanupTestCase() { m_session.stop(); }

    void supportScreen()
    {
        QQuickItem *page = open(QStringLiteral("/support"), QStringLiteral("supportPage"));
        QVERIFY(page);
        QTRY_VERIFY(ui().shown(QStringLiteral("mailEntry")));
        QCOMPARE(ui().shown(QStringLiteral("mailEntry"))->property("subtitle").toString(), QStringLiteral("support@kivo.test"));
        QVERIFY(ui().shown(QStringLiteral("websiteEntry")));
        QVERIFY(ui().shown(QStringLiteral("groupEntry")));
        QVERIFY(!ui().shown(QStringLiteral("onlineEntry")));
        // Stored for the diagnosis, the group address encrypted.
        SettingService &settings = m_session.service<SettingService>();
        QCOMPARE(settings.getString(SettingKeys::sttEmail), QStringLiteral("support@kivo.test"));
        QCOMPARE(settings.getCryptString(SettingKeys::sttGrUrl), QStringLiteral("https://t.me/kivo_test"));
        QCOMPARE(settings.getBool(SettingKeys::sttOlEnabled), true);

        ui().tap(ui().shown(QStringLiteral("questionsEntry")));
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/support/qa"));
        // The demo's questions, the first one open (the entries are the column's own items).
        QQuickItem *questions = nullptr;
        QTRY_VERIFY((questions = ui().item(QStringLiteral("questions"))) && questions->childItems().size() > 2);
        QQuickItem *first = questions->childItems().constFirst();
        QVERIFY(first->property("open").toBool());
        QVERIFY(!questions->childItems().at(1)->property("open").toBool());
        router().back();
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/support"));
        router().back();
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/home"));
    }

    void documents_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::newRow("service") << "/protocols/service" << "用戶協議";
        QTest::newRow("private") << "/protocols/private" << "隱私協議";
    }
    void documents()
    {
        QFETCH(QString, route);
        QFETCH(QString, title);
        QQuickItem *page = open(route, QStringLiteral("protocolPage"));
        QVERIFY(page);
        QCOMPARE(page->property("title").toString(), title);
        QTRY_VERIFY(page->findChild<QQuickItem *>(QStringLiteral("sections")));
        router().back();
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/home"));
    }

    // Opened from a notice's "診斷" in the real window; it waits for the user.
    void diagnosisScreen()
    {
        QQuickItem *page = open(QStringLiteral("/diagnose"), QStringLiteral("diagnosePage"));
        QVERIFY(page);
        QCOMPARE(ui().shown(QStringLiteral("mainButton"))->property("text").toString(), QStringLiteral("開始診斷"));
        QCOMPARE(page->findChild<QQuickItem *>(QStringLiteral("stateText"))->property("text").toString(),
                 QStringLiteral("診斷未開始"));
        router().back();
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/home"));
    }
};

QTEST_MAIN(TestSupportWindow)
#include "tst_support_window.moc"
