#include "qml_test_setup.h"

#include "app/app_alert_dialog.h"
#include "app/clipboard.h"
#include "app/image_urls.h"
#include "app/kivo_app.h"
#include "app/loader.h"
#include "app/notice_messenger.h"
#include "app/qml_singletons.h"
#include "app/route_table.h"
#include "app/qr_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/startup_controller.h"
#include "app/theme.h"
#include "app/url_opener.h"
#include "platform/url_launcher.h"
#include "test_ops.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>

namespace {
// Opens nothing, except the schemes a test names in TestOps.launchSchemes, which it records.
class TestLauncher : public UrlLauncher
{
public:
    explicit TestLauncher(TestOps &ops) : m_ops(ops) {}
    bool canLaunch(const QUrl &url) const override { return m_ops.launchable(url); }
    bool launch(const QUrl &url) override { return m_ops.recordLaunch(url); }

private:
    TestOps &m_ops;
};

// The application's routes, and "/test/..." routes that show a plain screen for the navigation
// tests.
const RouteDef &testRoutes(const QString &name)
{
    static const RouteDef plain{QStringLiteral("test/RouterTestPage"), {}, false};
    return name.startsWith(QStringLiteral("/test/")) ? plain : RouteTable::lookup(name);
}

// The singletons every engine of the test runner (one per test file) shares, over a router of
// their own.
struct Singletons
{
    TestOps ops{nullptr};
    ServiceRegistry registry;
    Router router{registry, testRoutes};
    Theme theme{false};
    NoticeMessenger messenger{router};
    AppAlertDialog alerts{router};
    Clipboard clipboard;
    TestLauncher launcher{ops};
    UrlOpener links{router, launcher, clipboard, messenger};
    ImageUrls images;
    QrDialog qrDialog{router};
    StartupController startup{router, {}};
};

Singletons &singletons()
{
    static Singletons s;
    return s;
}
} // namespace

void QmlTestSetup::qmlEngineAvailable(QQmlEngine *)
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Singletons &s = singletons();
    RouterSingleton::provide(&s.router);
    ThemeSingleton::provide(&s.theme);
    LinksSingleton::provide(&s.links);
    MessengerSingleton::provide(&s.messenger);
    AlertsSingleton::provide(&s.alerts);
    ClipboardSingleton::provide(&s.clipboard);
    ImageUrlsSingleton::provide(&s.images);
    QrDialogSingleton::provide(&s.qrDialog);
    StartupSingleton::provide(&s.startup);
    TestOps::provide(&s.ops);
    s.ops.setUi({s.router, s.alerts, s.messenger});
    KivoApp::registerQmlTypes();
    Loader::setMessenger(&s.messenger);
    Loader::setSessionLogout([&s] { s.ops.countLogout(); });
    for (const QString &family : {QStringLiteral("Noto Sans CJK HK"), QStringLiteral("Noto Sans CJK TC")}) {
        if (QFontDatabase::families().contains(family)) {
            QFont font(family);
            font.setPixelSize(14);
            QGuiApplication::setFont(font);
            break;
        }
    }
}

void QmlTestSetup::cleanupTestCase()
{
    // Their servers and services must go before the application does.
    singletons().ops.release();
}
