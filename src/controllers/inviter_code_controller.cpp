#include "controllers/inviter_code_controller.h"

#include "app/api.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "controllers/form_action.h"
#include "controllers/reward_code.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "util/app_info.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString kHomeRoute = QStringLiteral("/home");
} // namespace

InviterCodeController::InviterCodeController(Deps deps, bool fromWelcome, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_fromWelcome(fromWelcome)
{
    connect(&m_deps.users, &UserService::profileChanged, this, [this, last = inviterCode()]() mutable {
        if (inviterCode() == last)
            return;
        last = inviterCode();
        emit inviterCodeChanged();
    });
}

InviterCodeController *InviterCodeController::create(ServiceRegistry &registry, const QString &routeName)
{
    const auto found = registry.findAll<Api, AppInfo, SessionService, UserService>();
    if (!found)
        return nullptr;
    auto &[api, appInfo, session, users] = *found;
    return new InviterCodeController({.rpc = controllerRpc(appInfo, session), .users = users, .api = api,
                                      .router = api.router()},
                                     routeName == kWelcomeRoute);
}

QString InviterCodeController::inviterCode() const
{
    return m_deps.users.inviterCode();
}

QString InviterCodeController::validateCode(const QString &text)
{
    return RewardCode::validate(text, kInvalidCode);
}

int InviterCodeController::maxLength()
{
    return RewardCode::kMaxLength;
}

QCoro::QmlTask InviterCodeController::submit(const QString &code)
{
    return FormAction::run(m_deps.api, [this, code] { return _bind(code); });
}

void InviterCodeController::skip()
{
    m_deps.router.replaceAll(kHomeRoute);
}

QCoro::Task<std::optional<QString>> InviterCodeController::_bind(QString code)
{
    QPointer<InviterCodeController> self(this);
    const QString upper = RewardCode::forServer(code);
    UserService &users = m_deps.users;
    try {
        auto request = UserProxy(m_deps.rpc).bindInviter(upper);
        co_await std::move(request);
    } catch (const JrpcError &e) {
        if (e.code() == -404)
            co_return kNotFound;
        if (e.code() == -403)
            co_return kRefused;
        throw;
    }
    // The server holds the binding now, whether or not this screen is still there.
    users.update({{QStringLiteral("inviterCode"), upper}});
    if (self && m_fromWelcome) {
        // Tied to this controller: a screen that has gone takes its pending step with it.
        QTimer::singleShot(m_deps.homeDelay, this, [this] { m_deps.router.replaceAll(kHomeRoute); });
    }
    co_return kBound;
}
