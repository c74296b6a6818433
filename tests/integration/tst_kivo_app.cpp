#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/theme.h"
#include "platform/url_launcher.h"
#include "services/setting_service.h"
#include "test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {
class NoLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};
} // namespace

class TestKivoApp : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { KivoApp::prepareApplication(); }

    void startsDarkOnTheStartupScreenAndDropsLegacyKeys()
    {
        {
            std::unique_ptr<SettingService> seed(SettingService::init(m_dir.path()));
            seed->setBool(u"dark_theme", true);
            seed->setString(u"cached_api", QStringLiteral("https://old"));
            seed->setString(u"cached_api_ip", QStringLiteral("1.2.3.4"));
            seed->setString(u"node_icon_uri", QStringLiteral("https://old/icon.png"));
            seed->setCryptString(u"node_icon_uri", QStringLiteral("https://new/icon.png"));
        }
        ServiceRegistry registry;
        initServices(registry, m_dir.path());
        QQmlApplicationEngine engine;
        KivoApp app(registry, std::make_unique<NoLauncher>());
        QVERIFY(app.load(engine));

        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        // The very first frame is already dark.
        const QImage frame = window->grabWindow();
        QVERIFY(!frame.isNull());
        QVERIFY2(frame.pixelColor(5, 5).lightnessF() < 0.2, qPrintable(frame.pixelColor(5, 5).name()));

        QCOMPARE(app.router().currentRoute(), QStringLiteral("/startup"));
        QTRY_VERIFY(window->findChild<QQuickItem *>(QStringLiteral("startupPage")));

        TestSupport::flushEvents();
        auto *settings = registry.find<SettingService>();
        for (auto key : {u"cached_api", u"cached_api_ip", u"node_icon_uri"})
            QCOMPARE(settings->getString(key), std::nullopt);
        QCOMPARE(settings->getCryptString(u"node_icon_uri"), std::optional(QStringLiteral("https://new/icon.png")));

        // Navigation reaches the page stack.
        app.router().push(QStringLiteral("/somewhere/unknown"));
        auto *stack = window->findChild<QObject *>(QStringLiteral("routeStack"));
        QTRY_COMPARE(stack->property("depth").toInt(), 2);
        registry.clear();
    }

    // The settings routes show their screens with the application's own controllers.
    void settingsScreensOpenWithTheirControllers()
    {
        QTemporaryDir dir;
        ServiceRegistry registry;
        initServices(registry, dir.path());
        QQmlApplicationEngine engine;
        KivoApp app(registry, std::make_unique<NoLauncher>());
        QVERIFY(app.load(engine));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());

        app.router().push(QStringLiteral("/settings"));
        QTRY_VERIFY(window->findChild<QQuickItem *>(QStringLiteral("settingsPage")));
        auto *page = window->findChild<QQuickItem *>(QStringLiteral("settingsPage"));
        QVERIFY(page->property("controller").value<QObject *>());
        auto *portRow = page->findChild<QQuickItem *>(QStringLiteral("socksPortRow"));
        QCOMPARE(portRow->property("value").toString(), QStringLiteral("自動"));
        QVERIFY(page->findChild<QQuickItem *>(QStringLiteral("wintunRow"))->isEnabled()); // the transparent mode runs here

        app.router().push(QStringLiteral("/settings/socks_port"));
        QTRY_VERIFY(window->findChild<QQuickItem *>(QStringLiteral("socksPortPage")));
        auto *portPage = window->findChild<QQuickItem *>(QStringLiteral("socksPortPage"));
        QVERIFY(portPage->property("controller").value<QObject *>());
        QVERIFY(portPage->property("automatic").toBool());
        registry.clear();
    }

    // The settings screen's switch changes the theme at once; the next start begins with it.
    void themeChoiceIsKept()
    {
        QTemporaryDir dir;
        ServiceRegistry registry;
        auto *settings = registry.put(SettingService::init(dir.path()));
        {
            KivoApp app(registry, std::make_unique<NoLauncher>());
            QVERIFY(!app.theme().dark());
            app.theme().setDark(true);
            QCOMPARE(settings->getBool(u"dark_theme"), std::optional(true));
        }
        {
            KivoApp app(registry, std::make_unique<NoLauncher>());
            QVERIFY(app.theme().dark());
            app.theme().setDark(false);
            QCOMPARE(settings->getBool(u"dark_theme"), std::optional(false));
        }
        registry.clear();
    }
};

QTEST_MAIN(TestKivoApp)
#include "tst_kivo_app.moc"
