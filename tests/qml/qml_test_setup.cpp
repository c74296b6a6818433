#include "qml_test_setup.h"

#include "app/app_alert_dialog.h"
#include "app/clipboard.h"
#include "app/image_urls.h"
#include "app/kivo_app.h"
#include "app/loader.h"
#include "app/notice_messenger.h"
#include "app/qr_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/startup_controller.h"
#include "app/theme.h"
#include "test_ops.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QtQml>

namespace {
struct Singletons
{
    ServiceRegistry registry;
    Router router{registry};
    Theme theme{false};
    NoticeMessenger messenger{router};
    AppAlertDialog alerts{router};
    Clipboard clipboard;
    ImageUrls images;
    QrDialog qrDialog{router};
    StartupController startup{router, {}};
    TestOps ops;
};

Singletons &singletons()
{
    static Singletons s;
    return s;
}

// Singletons shared by every engine the test runner makes (one per test file).
template <class T> void shared(const char *name, T *object)
{
    qmlRegisterSingletonType<T>("Kivo", 1, 0, name, [object](QQmlEngine *, QJSEngine *) -> QObject * {
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    });
}
} // namespace

void QmlTestSetup::qmlEngineAvailable(QQmlEngine *)
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Singletons &s = singletons();
    KivoApp::registerWidgetTypes();
    shared("Router", &s.router);
    shared("Theme", &s.theme);
    shared("Messenger", &s.messenger);
    shared("AppAlertDialog", &s.alerts);
    shared("Clipboard", &s.clipboard);
    shared("ImageUrls", &s.images);
    shared("QrDialog", &s.qrDialog);
    shared("Startup", &s.startup);
    shared("TestOps", &s.ops);
    s.ops.setUi({s.router, s.alerts, s.messenger});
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
