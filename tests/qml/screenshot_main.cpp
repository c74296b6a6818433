// kivo_screenshot SCENE OUT.png [--dark] [--size WxH] [--delay MS]
// Opens the real main window, adds the scene (tests/qml/scenes/SCENE.qml) over it, waits and
// saves the window's image. Run under Xvfb with the xcb platform for true rendering.
#include "app/app_alert_dialog.h"
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "app/theme.h"
#include "platform/url_launcher.h"
#include "test_ops.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        qCritical("usage: kivo_screenshot SCENE OUT.png [--dark] [--size WxH] [--delay MS]");
        return 2;
    }
    const QString scene = args.at(1);
    const QString out = args.at(2);
    const bool dark = args.contains(QStringLiteral("--dark"));
    QSize size(960, 680);
    int delay = 900;
    for (int i = 3; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--size")) {
            const QStringList wh = args.at(i + 1).split(QLatin1Char('x'));
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else if (args.at(i) == QLatin1String("--delay")) {
            delay = args.at(i + 1).toInt();
        }
    }

    KivoApp::prepareApplication();
    QTemporaryDir settings;
    ServiceRegistry &registry = ServiceRegistry::instance();
    initServices(registry, settings.path());
    QQmlApplicationEngine engine;
    KivoApp root(registry, std::make_unique<DesktopUrlLauncher>());
    root.theme().setDark(dark);
    TestOps ops;
    ops.setUi({root.router(), *registry.find<AppAlertDialog>(), *registry.find<NoticeMessenger>()});
    qmlRegisterSingletonInstance("Kivo", 1, 0, "TestOps", &ops);
    if (!root.load(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    window->resize(size);

    const QUrl sceneUrl = QUrl::fromLocalFile(QStringLiteral(KIVO_SOURCE_DIR "/tests/qml/scenes/%1.qml").arg(scene));
    QQmlComponent component(&engine, sceneUrl);
    QObject *sceneObject = component.create(engine.rootContext());
    if (!sceneObject) {
        qCritical() << component.errors();
        return 1;
    }
    if (auto *item = qobject_cast<QQuickItem *>(sceneObject)) {
        item->setParentItem(window->contentItem());
        item->setSize(window->contentItem()->size());
    }

    QTimer::singleShot(delay, &app, [&] {
        const bool saved = window->grabWindow().save(out);
        QGuiApplication::exit(saved ? 0 : 1);
    });
    const int code = QGuiApplication::exec();
    delete sceneObject;
    return code;
}
