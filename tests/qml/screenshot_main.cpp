// kivo_screenshot SCENE OUT.png [--dark] [--size WxH] [--delay MS]
// Opens the real main window, adds the scene (tests/qml/scenes/SCENE.qml) over it, waits and
// saves the window's image. Run under Xvfb with the xcb platform for true rendering.
// Animations run on a clock of our own that moves in whole frames, and the image is taken when
// that clock reaches the delay, so that two runs of one scene give the same pixels.
#include "app/app_alert_dialog.h"
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "app/theme.h"
#include "platform/url_launcher.h"
#include "test_ops.h"

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Animation time that moves only when step() is called.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    static constexpr int kFrameMs = 16;
    void step()
    {
        m_elapsed += kFrameMs;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::styleHints()->setCursorFlashTime(0); // a blinking caret is in or out by chance
    SteppedAnimationDriver clock;
    clock.install(); // before the first window, whose render loop would install its own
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
    TestOps ops{nullptr};
    ops.setUi({root.router(), *registry.find<AppAlertDialog>(), *registry.find<NoticeMessenger>()});
    TestOps::provide(&ops);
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

    // Frames are never ahead of the wall clock, so that the scene's own timers keep their place
    // among them, and none is skipped, so that every run passes through the same states.
    QElapsedTimer wall;
    wall.start();
    QTimer frames;
    frames.setInterval(SteppedAnimationDriver::kFrameMs);
    QObject::connect(&frames, &QTimer::timeout, &app, [&] {
        while (clock.elapsed() < delay && clock.elapsed() + SteppedAnimationDriver::kFrameMs <= wall.elapsed())
            clock.step();
        if (clock.elapsed() < delay)
            return;
        frames.stop();
        const bool saved = window->grabWindow().save(out);
        QGuiApplication::exit(saved ? 0 : 1);
    });
    frames.start();
    const int code = QGuiApplication::exec();
    delete sceneObject;
    return code;
}
