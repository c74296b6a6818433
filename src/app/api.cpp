#include "app/api.h"

#include "app/router.h"
#include "app/service_registry.h"
#include "services/session_service.h"
#include "util/detached.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "util/messenger.h"

#include <QMetaObject>

const QStringList Api::kHomeControllers{QStringLiteral("MainController"), QStringLiteral("SettingsController"),
                                        QStringLiteral("HomeController"), QStringLiteral("ConnectController")};

Api::Api(ServiceRegistry &registry, Router &router, Messenger &messenger, SettingService &settings,
         SessionService &session, LogoutHooks hooks, QObject *parent)
    : QObject(parent), m_registry(registry), m_router(router), m_messenger(messenger), m_settings(settings),
      m_session(session), m_hooks(std::move(hooks))
{
}

QCoro::Task<void> Api::sessionLogout(bool silent)
{
    m_settings.setUserString(SettingKeys::currentPlan, std::nullopt);
    m_session.clearToken();
    if (m_hooks.vpnActive && m_hooks.vpnActive() && m_hooks.disconnectVpn)
        co_await m_hooks.disconnectVpn();
    if (m_hooks.forgetNode)
        co_await m_hooks.forgetNode();
    cleanController();
    // After the current work, so that the screen that saw the failure has finished with it.
    QMetaObject::invokeMethod(
        this,
        [this, silent] {
            if (!silent)
                m_messenger.show(kSessionExpiredText);
            m_router.replaceAll(QStringLiteral("/welcome"));
        },
        Qt::QueuedConnection);
}

void Api::cleanController()
{
    for (const QString &name : kHomeControllers)
        m_registry.remove(name.toLatin1());
}

void Api::showServiceError()
{
    m_messenger.showServiceError();
}

void Api::showNetworkError()
{
    m_messenger.showWithUrl();
}

void Api::startSessionLogout()
{
    // Not awaited: the guarded action returns at once; the logout runs on.
    detached(sessionLogout(), "session logout");
}
