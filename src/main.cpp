#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/service_registry.h"
#include "platform/termination_signals.h"
#include "platform/url_launcher.h"
#include "rpc/kivo_dio.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/detached.h"
#include "util/logger.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kivo"));
    QGuiApplication::setOrganizationName(QStringLiteral("Kivo"));
    Logging::applyBuildFilter();
    KivoApp::prepareApplication();

    ServiceRegistry &registry = ServiceRegistry::instance();
    initServices(registry);
    // A transport that could not start still leaves a client that reports network errors.
    if (const std::exception_ptr failure = runToCompletion(KivoDio::init(*registry.find<SettingService>())))
        logFailure("transport start-up", failure);

    QQmlApplicationEngine engine;
    KivoApp root(registry, std::make_unique<DesktopUrlLauncher>());
    if (!root.load(engine))
        return 1;
    quitOnTerminationSignals();
    const int code = QGuiApplication::exec();
    // A connection left up would leave the system proxy pointing at a port nobody serves.
    if (auto *vpn = registry.find<VpnService>(); vpn && !vpn->isStopped()) {
        if (const std::exception_ptr failure = runToCompletion(vpn->disconnect()))
            logFailure("disconnect at exit", failure);
    }
    registry.clear();
    return code;
}
