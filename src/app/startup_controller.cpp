#include "app/startup_controller.h"

#include "app/router.h"

#include <QCoroTimer>
#include <QTimer>

QString startupRoute(const QString &udid, const QString &token)
{
    return !udid.isEmpty() && !token.isEmpty() ? QStringLiteral("/home") : QStringLiteral("/welcome");
}

StartupController::StartupController(Router &router, Sources sources, std::chrono::milliseconds pause, QObject *parent)
    : QObject(parent), m_router(router), m_sources(std::move(sources)), m_pause(pause)
{
}

QString StartupController::appName() const
{
    const QString name = m_sources.appName ? m_sources.appName() : QString();
    return name.isEmpty() ? QStringLiteral("Kivo") : name;
}

void StartupController::start()
{
    run();
}

QCoro::Task<> StartupController::run()
{
    QPointer<StartupController> self(this);
    if (m_sources.initAppInfo)
        co_await m_sources.initAppInfo(); // every step inside has its own fallback
    if (!self)
        co_return;
    emit appNameChanged();
    const QString route = startupRoute(m_sources.udid ? m_sources.udid() : QString(),
                                       m_sources.token ? m_sources.token() : QString());
    emit routeChosen(route);
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(m_pause);
    co_await pause;
    if (self)
        m_router.replaceAll(route);
}
