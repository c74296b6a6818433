#include "controllers/email_controller.h"

#include "app/api.h"
#include "app/router.h"
#include "controllers/form_action.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "services/user_service.h"
#include "util/messenger.h"

#include <QPointer>

namespace {
constexpr qint64 kTaken = -406;
constexpr qint64 kRefused = -403;
} // namespace

EmailController::EmailController(const ControllerContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_bound(!context.users.email().isEmpty())
{
}

QCoro::QmlTask EmailController::sendCode(const QString &email)
{
    return FormAction::send([this, email] { return _sendCode(email); });
}

QCoro::QmlTask EmailController::confirm(const QString &email, const QString &code)
{
    return FormAction::run(m_context.api, [this, email, code] { return _confirmCode(email, code); });
}

QCoro::Task<std::optional<QString>> EmailController::_sendCode(QString email)
{
    QPointer<EmailController> self(this);
    bool ambiguous = false;
    try {
        auto request = UserProxy(m_context.rpc).sendCode(email.trimmed(), codeType());
        co_await std::move(request);
        co_return std::nullopt;
    } catch (const JrpcError &e) {
        if (e.code() == kTaken)
            co_return kEmailTaken;
        if (e.code() == kRefused)
            co_return kTooFrequent;
        if (e.code() != JrpcError::kSessionExpired)
            throw;
        ambiguous = true;
    }
    if (!self || !ambiguous)
        co_return std::nullopt;
    auto check = alreadyBoundOrExpired();
    co_return co_await std::move(check);
}

QCoro::Task<std::optional<QString>> EmailController::_confirmCode(QString email, QString code)
{
    QPointer<EmailController> self(this);
    const ControllerContext deps = m_context;
    const QString address = email.trimmed();
    bool ambiguous = false;
    try {
        auto request = UserProxy(deps.rpc).confirmCode(address, code.trimmed(), codeType());
        co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == kTaken)
            co_return kEmailTaken;
        if (e.code() == kRefused)
            co_return kWrongCode;
        if (e.code() != JrpcError::kSessionExpired)
            throw;
        ambiguous = true;
    }
    if (ambiguous) {
        if (!self)
            co_return std::nullopt;
        auto check = alreadyBoundOrExpired();
        co_return co_await std::move(check);
    }
    deps.users.update({{QStringLiteral("email"), address}});
    deps.messenger.show(kDone);
    if (self)
        deps.router.pop();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> EmailController::alreadyBoundOrExpired()
{
    const ControllerContext deps = m_context;
    auto guarded = deps.api.sessionGuard([&rpc = deps.rpc] { return UserProxy(rpc).info(); });
    const std::optional<QVariantMap> info = co_await std::move(guarded);
    if (!info)
        co_return std::nullopt;
    deps.users.update(*info);
    co_return kAlreadyBound;
}
