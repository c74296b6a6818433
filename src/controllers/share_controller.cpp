#include "controllers/share_controller.h"

#include "app/pending_value.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "util/app_info.h"

#include <QPointer>

ShareController::ShareController(Deps deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    connect(&m_deps.users, &UserService::profileChanged, this, &ShareController::inviteCodeChanged);
}

ShareController *ShareController::create(ServiceRegistry &registry)
{
    const auto found = registry.findAll<AppInfo, SessionService, UserService>();
    if (!found)
        return nullptr;
    auto &[appInfo, session, users] = *found;
    return new ShareController({.rpc = controllerRpc(appInfo, session), .users = users});
}

QString ShareController::inviteCode() const
{
    return m_deps.users.inviteCode();
}

PendingValue *ShareController::load(bool forceRefresh)
{
    Q_UNUSED(forceRefresh);
    PendingValue *previous = std::exchange(m_future, PendingValue::track(_load(), this));
    emit futureChanged();
    if (previous)
        previous->deleteLater();
    return m_future;
}

QCoro::Task<bool> ShareController::_load()
{
    QPointer<ShareController> self(this);
    UserService &users = m_deps.users;
    // Right after a device registration, or before the home screen's load has answered, the
    // user's own code is not known yet: without it the server cannot say what it has earned.
    if (users.inviteCode().isEmpty()) {
        auto refresh = users.updateInfo();
        co_await std::move(refresh);
        if (!self)
            co_return false;
    }
    auto request = ShareProxy(m_deps.rpc).info(users.inviteCode());
    ShareInfo info = co_await std::move(request);
    if (!self)
        co_return false;
    m_info = std::move(info);
    emit infoChanged();
    co_return true;
}
