// The share screen in the real window over the stand-in back end: its QR code, grabbed from the
// screen in both themes, is read back by a real decoder (zbarimg) as the download address.
#include "await_task.h"
#include "backend_rpc.h"

#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/service_registry.h"
#include "app/theme.h"
#include "controllers/share_controller.h"
#include "platform/url_launcher.h"
#include "rpc/user_proxy.h"
#include "services/user_service.h"

#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>

namespace {
class NoLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};
} // namespace

class TestSharePage : public QObject
{
    Q_OBJECT
    BackendRpc m_fx;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<ShareController> m_share;
    QTemporaryDir m_dir;
    ServiceRegistry m_registry;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<KivoApp> m_app;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<QQuickItem> m_page;

    QQuickItem *shareCode() const { return m_page->findChild<QQuickItem *>(QStringLiteral("shareCode")); }

    // The code's square as drawn in the window, in device pixels.
    QImage grabCode() const
    {
        QQuickItem *code = shareCode();
        const QImage window = m_window->grabWindow();
        const qreal scale = window.devicePixelRatio();
        const QRectF box = code->mapRectToScene(QRectF(0, 0, code->width(), code->height()));
        return window.copy(QRectF(box.topLeft() * scale, box.size() * scale).toRect()).convertToFormat(QImage::Format_RGB32);
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_fx.start());
        m_fx.appInfo->updateUdid(QStringLiteral("share-page-device"));
        const SessionGrant grant = awaitTask(UserProxy(*m_fx.rpc).login(QStringLiteral("10001"), QStringLiteral("kivo1234")));
        m_fx.session->setToken(grant.token, grant.id);
        m_users.reset(UserService::init(*m_fx.settings, *m_fx.rpc));
        awaitTask(m_users->updateInfo());
        m_share = std::make_unique<ShareController>(ShareController::Deps{*m_fx.rpc, *m_users});

        KivoApp::prepareApplication();
        initServices(m_registry, m_dir.filePath(QStringLiteral("settings")));
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_app = std::make_unique<KivoApp>(m_registry, std::make_unique<NoLauncher>());
        QVERIFY(m_app->load(*m_engine));
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        QVERIFY(m_window);
        m_window->resize(480, 860);

        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qml/pages/SharePage.qml")));
        m_page.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{QStringLiteral("controller"), QVariant::fromValue<QObject *>(m_share.get())}})));
        QVERIFY2(m_page, qPrintable(component.errorString()));
        m_page->setParentItem(m_window->contentItem());
        m_page->setSize(QSizeF(480, 860));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QTRY_VERIFY_WITH_TIMEOUT(shareCode() && shareCode()->property("modules").toInt() > 0, 10000);
    }
    void cleanupTestCase()
    {
        m_page.reset();
        m_app.reset();
        m_engine.reset();
        m_registry.clear();
    }

    void codeReadsBackAsTheDownloadAddress_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void codeReadsBackAsTheDownloadAddress()
    {
        QFETCH(bool, dark);
        m_app->theme().setDark(dark);
        const QImage code = grabCode();
        QSet<QRgb> colors;
        for (int y = 0; y < code.height(); ++y)
            for (int x = 0; x < code.width(); ++x)
                colors.insert(code.pixel(x, y));
        QCOMPARE(colors.size(), 2);
        // Dark modules on the light tile in both themes.
        const QRgb tile = code.pixel(0, 0);
        QCOMPARE(QColor(tile), QColor(Qt::white));
        const QRgb modules = *std::find_if(colors.begin(), colors.end(), [tile](QRgb c) { return c != tile; });
        QVERIFY2(qGray(modules) + 100 < qGray(tile), qPrintable(QColor(modules).name()));

        const QString path = m_dir.filePath(QStringLiteral("share_code.png"));
        QVERIFY(code.save(path));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
        QVERIFY2(zbar.waitForFinished(20000), "zbarimg did not finish (is zbar-tools installed?)");
        QCOMPARE(zbar.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).chopped(1), m_share->url());
        QVERIFY(m_share->url().endsWith(QStringLiteral("/download?invite=KIVODEMO")));
    }
};

QTEST_MAIN(TestSharePage)
#include "tst_share_page.moc"
