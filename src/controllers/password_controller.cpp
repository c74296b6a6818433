#include "controllers/password_controller.h"

#include "app/api.h"
#include "app/router.h"
#include "controllers/account_fields.h"
#include "controllers/form_action.h"
#include "controllers/sign_in.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "util/messenger.h"

#include <QPointer>

namespace {
constexpr qint64 kRefused = -403;
} // namespace

PasswordController::PasswordController(const ControllerContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_passwordSet(context.users.passwordSet())
{
}

QCoro::QmlTask PasswordController::submit(const QString &oldPassword, const QString &newPassword, const QString &repeated)
{
    return FormAction::run(m_context.api,
                           [this, oldPassword, newPassword, repeated] { return _submit(oldPassword, newPassword, repeated); });
}

QCoro::Task<std::optional<QString>> PasswordController::_submit(QString oldPassword, QString newPassword, QString repeated)
{
    if (repeated != newPassword)
        co_return AccountFields::kPasswordMismatch;
    QPointer<PasswordController> self(this);
    const ControllerContext deps = m_context;
    const std::optional<QString> current = m_passwordSet ? std::optional<QString>(oldPassword) : std::nullopt;
    SessionGrant grant;
    try {
        auto request = UserProxy(deps.rpc).changePassword(newPassword, current);
        grant = co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == kRefused)
            co_return kWrongPassword;
        throw;
    }
    // The server ends the old session with a password change.
    SignIn::requireUsable(grant);
    deps.session.setToken(grant.token, grant.id);
    deps.users.update({{QStringLiteral("passwordSet"), true}});
    deps.messenger.show(kDone);
    if (self)
        deps.router.pop();
    co_return std::nullopt;
}
