#include "controllers/welcome_controller.h"

#include "app/loading_dialog.h"
#include "app/router.h"
#include "controllers/sign_in.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "app/api.h"
#include "util/detached.h"
#include "util/logger.h"
#include "util/messenger.h"

#include <QPointer>

WelcomeController::WelcomeController(Deps deps, QObject *parent) : QObject(parent), m_deps(deps) {}

void WelcomeController::showActions()
{
    if (m_actionsVisible)
        return;
    m_actionsVisible = true;
    emit actionsVisibleChanged();
}

void WelcomeController::onReady()
{
    // Somebody has used this computer before: they most likely want their account back.
    if (m_deps.users.username().isEmpty())
        return;
    showActions();
    // After the welcome screen has finished arriving: the stack cannot take a push meanwhile.
    QMetaObject::invokeMethod(this, &WelcomeController::openLogin, Qt::QueuedConnection);
}

void WelcomeController::openLogin()
{
    m_deps.router.push(QStringLiteral("/login"));
}

void WelcomeController::registerDevice()
{
    // On a failure the session is stored already; the user stays on the welcome screen.
    detached(_register(), "device account");
}

QCoro::Task<void> WelcomeController::_register()
{
    QPointer<WelcomeController> self(this);
    Deps deps = m_deps;
    auto registration = _registerUser();
    auto shown = deps.loading.show(std::move(registration), kLoadingText);
    const std::optional<bool> registered = co_await std::move(shown);
    if (!registered || !self)
        co_return;
    if (!*registered) {
        deps.messenger.showServiceError();
        co_return;
    }
    auto infoRequest = UserProxy(deps.rpc).info();
    const QVariantMap info = co_await std::move(infoRequest);
    if (!self)
        co_return;
    deps.api.cleanController();
    const bool noInviter = info.value(QStringLiteral("inviterCode")).toString().isEmpty();
    deps.router.replaceAll(noInviter && m_isNewUser ? kInviterCodeRoute : QStringLiteral("/home"));
}

QCoro::Task<bool> WelcomeController::_registerUser()
{
    QPointer<WelcomeController> self(this);
    Deps deps = m_deps;
    auto udidTask = SignIn::ensureUdid(deps.appInfo, deps.rpc);
    const QString udid = co_await std::move(udidTask);
    if (udid.isEmpty())
        co_return false;
    auto request = UserProxy(deps.rpc).registerAccount();
    const RegisterResult result = co_await std::move(request);
    deps.session.setToken(result.session.token, result.session.id);
    deps.users.reset();
    if (self)
        m_isNewUser = result.isNew;
    co_return true;
}
