#include "controllers/recovery_controller.h"

#include "app/api.h"
#include "app/router.h"
#include "controllers/account_fields.h"
#include "controllers/form_action.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "util/app_info.h"
#include "util/messenger.h"

#include <QPointer>

namespace {
constexpr qint64 kNotFound = -404;
constexpr qint64 kRefused = -403;
} // namespace

RecoveryController::RecoveryController(const ControllerContext &context, QString email, QObject *parent)
    : QObject(parent), m_context(context), m_email(std::move(email))
{
}

QCoro::QmlTask RecoveryController::findAccount(const QString &orderNumber)
{
    return FormAction::run(m_context.api, [this, orderNumber] { return _findAccount(orderNumber); });
}

QCoro::QmlTask RecoveryController::resetByOrder(const QString &orderNumber, const QString &password, const QString &repeated)
{
    return FormAction::run(m_context.api, [this, orderNumber, password, repeated] {
        return _resetByOrder(orderNumber, password, repeated);
    });
}

QCoro::QmlTask RecoveryController::sendResetCode(const QString &email)
{
    return FormAction::send([this, email] { return _sendResetCode(email); });
}

QCoro::QmlTask RecoveryController::confirmResetCode(const QString &email, const QString &code)
{
    return FormAction::run(m_context.api, [this, email, code] { return _confirmResetCode(email, code); });
}

QCoro::QmlTask RecoveryController::resetByEmail(const QString &password, const QString &repeated)
{
    return FormAction::run(m_context.api, [this, password, repeated] { return _resetByEmail(password, repeated); });
}

QCoro::Task<bool> RecoveryController::haveUdid()
{
    auto ensure = SignIn::ensureUdid(m_context.appInfo, m_context.rpc);
    const QString udid = co_await std::move(ensure);
    co_return !udid.isEmpty();
}

QCoro::Task<std::optional<QString>> RecoveryController::_findAccount(QString orderNumber)
{
    QPointer<RecoveryController> self(this);
    const ControllerContext deps = m_context;
    auto udid = haveUdid();
    if (!co_await std::move(udid))
        co_return Messenger::kServiceErrorText;
    SessionGrant grant;
    try {
        auto request = UserProxy(deps.rpc).loginByTradeNo(orderNumber.trimmed());
        grant = co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == kNotFound)
            co_return kNoOrder;
        throw;
    }
    auto entering = enter(deps, self, grant, SignIn::InfoLoad::Await, false);
    co_await std::move(entering);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> RecoveryController::_resetByOrder(QString orderNumber, QString password, QString repeated)
{
    if (repeated != password)
        co_return AccountFields::kPasswordMismatch;
    QPointer<RecoveryController> self(this);
    const ControllerContext deps = m_context;
    auto udid = haveUdid();
    if (!co_await std::move(udid))
        co_return Messenger::kServiceErrorText;
    SessionGrant grant;
    try {
        auto request = UserProxy(deps.rpc).resetPasswordByTradeNo(orderNumber.trimmed(), password);
        grant = co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == kNotFound)
            co_return kNoOrder;
        throw;
    }
    auto entering = enter(deps, self, grant, SignIn::InfoLoad::Background, true);
    co_await std::move(entering);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> RecoveryController::_sendResetCode(QString email)
{
    const ControllerContext deps = m_context;
    auto udid = haveUdid();
    if (!co_await std::move(udid))
        co_return Messenger::kServiceErrorText;
    try {
        auto request = UserProxy(deps.rpc).sendCode(email.trimmed(), kResetType);
        co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == JrpcError::kSessionExpired)
            co_return kNotBoundOnSend;
        if (e.code() == kRefused)
            co_return kTooFrequent;
        throw;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> RecoveryController::_confirmResetCode(QString email, QString code)
{
    QPointer<RecoveryController> self(this);
    const ControllerContext deps = m_context;
    const QString address = email.trimmed();
    auto udid = haveUdid();
    if (!co_await std::move(udid))
        co_return Messenger::kServiceErrorText;
    try {
        auto request = UserProxy(deps.rpc).confirmCode(address, code.trimmed(), kResetType);
        co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == JrpcError::kSessionExpired)
            co_return kNotBound;
        if (e.code() == kRefused)
            co_return kWrongCode;
        throw;
    }
    // This screen stays below the next one; the address goes as a parameter, not in a link, so
    // that "+", "&" and "%" arrive as typed.
    if (self)
        deps.router.push(kNewPasswordRoute, {{QStringLiteral("email"), address}});
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> RecoveryController::_resetByEmail(QString password, QString repeated)
{
    if (repeated != password)
        co_return AccountFields::kPasswordMismatch;
    QPointer<RecoveryController> self(this);
    const ControllerContext deps = m_context;
    const QString address = m_email;
    auto udid = haveUdid();
    if (!co_await std::move(udid))
        co_return Messenger::kServiceErrorText;
    SessionGrant grant;
    try {
        auto request = UserProxy(deps.rpc).resetPasswordByEmail(address, password);
        grant = co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == kNotFound)
            co_return kNoEmail;
        if (e.code() == kRefused)
            co_return kConfirmationGone;
        throw;
    }
    auto entering = enter(deps, self, grant, SignIn::InfoLoad::Background, true);
    co_await std::move(entering);
    co_return std::nullopt;
}

QCoro::Task<void> RecoveryController::enter(ControllerContext deps, QPointer<RecoveryController> self, SessionGrant grant,
                                           SignIn::InfoLoad load, bool passwordChanged)
{
    // The server has answered for the account found (and may have changed its password): the
    // switch happens even when the screen has gone meanwhile.
    auto switching = SignIn::switchAccount(deps, grant, load);
    co_await std::move(switching);
    if (passwordChanged)
        deps.messenger.show(kDone);
    if (self)
        SignIn::enterHome(deps.api, deps.router);
}
