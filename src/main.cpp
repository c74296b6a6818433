#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/service_registry.h"
#include "platform/url_launcher.h"
#include "rpc/kivo_dio.h"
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
    QCoro::waitFor(KivoDio::init());

    QQmlApplicationEngine engine;
    KivoApp root(registry, std::make_unique<DesktopUrlLauncher>());
    if (!root.load(engine))
        return 1;
    const int code = QGuiApplication::exec();
    registry.clear();
    return code;
}
