#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/service_registry.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "platform/url_launcher.h"
#include "platform/window_front.h"
#include "rpc/kivo_dio.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/detached.h"
#include "util/logger.h"

#include <QApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>

using namespace std::chrono_literals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv); // the tray icon's menu is a widget
    QApplication::setQuitOnLastWindowClosed(false); // the program ends itself (a close may ask first)
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/assets/images/app_icon.ico")));
    QApplication::setApplicationName(QStringLiteral("Kivo"));
    QApplication::setOrganizationName(QStringLiteral("Kivo"));
    Logging::applyBuildFilter();

    // A second start only brings the running client to the front.
    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    const SingleInstance::Claim claim = instance.claim();
    if (claim == SingleInstance::Claim::Running) {
        if (instance.activateRunning(3s))
            return 0;
        qCWarning(lcApp) << "another client holds the instance lock but did not answer";
        return 1;
    }

    KivoApp::prepareApplication();
    ServiceRegistry &registry = ServiceRegistry::instance();
    initServices(registry);
    SettingService &settings = *registry.find<SettingService>();
    // A live transparent connection keeps the API servers' routes in step with their addresses.
    QObject::connect(&KivoDio::create(settings), &KivoDio::apiIpsChanged, registry.find<VpnService>(),
                     &VpnService::renewApiRoutes);

    QQmlApplicationEngine engine;
    KivoApp root(registry, std::make_unique<DesktopUrlLauncher>());
    if (!root.load(engine))
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, window, [window] { bringToFront(*window); });
    // What can wait runs once the first frame is out: the repairs (which walk the process list
    // and run the system proxy helper) and the transport, which the start-up screen awaits before
    // it moves on. A transport that could not start still leaves a client that reports network errors.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&registry, &settings, claim] {
        if (claim == SingleInstance::Claim::Sole)
            repairAfterEarlierRun(registry);
        detached(KivoDio::init(settings), "transport start-up");
    }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection)); // not inside the frame
    quitOnTerminationSignals();
    const int code = QApplication::exec();
    stopServices(registry);
    return code;
}
