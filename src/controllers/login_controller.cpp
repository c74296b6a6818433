#include "controllers/login_controller.h"

#include "controllers/form_action.h"
#include "controllers/sign_in.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "services/user_service.h"
#include "util/messenger.h"

#include <QPointer>

LoginController::LoginController(const ControllerContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
}

QString LoginController::initialAccount() const
{
    const QString email = m_context.users.email();
    return email.isEmpty() ? m_context.users.username() : email;
}

QString LoginController::validateAccount(const QString &text)
{
    return text.trimmed().isEmpty() ? kEmptyAccount : QString();
}

QString LoginController::validatePassword(const QString &text)
{
    return text.size() < kMinPasswordLength ? kShortPassword : QString();
}

QCoro::QmlTask LoginController::submit(const QString &account, const QString &password)
{
    return FormAction::run(m_context.api, [this, account, password] { return _login(account, password); });
}

QCoro::Task<std::optional<QString>> LoginController::_login(QString account, QString password)
{
    QPointer<LoginController> self(this);
    const ControllerContext deps = m_context;
    auto udidTask = SignIn::ensureUdid(deps.appInfo, deps.rpc);
    const QString udid = co_await std::move(udidTask);
    if (udid.isEmpty())
        co_return Messenger::kServiceErrorText;

    SessionGrant grant;
    try {
        auto request = UserProxy(deps.rpc).login(account.trimmed(), password);
        grant = co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == JrpcError::kSessionExpired)
            co_return kWrongCredentials;
        throw;
    }
    // Only now that the credentials are accepted does the previous user's state go.
    auto switching = SignIn::switchAccount(deps, grant, SignIn::InfoLoad::Await);
    co_await std::move(switching);
    if (self)
        SignIn::enterHome(deps.api, deps.router);
    co_return std::nullopt;
}
