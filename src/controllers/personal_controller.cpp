#include "controllers/personal_controller.h"

#include "app/pending_value.h"
#include "rpc/user_proxy.h"
#include "services/user_service.h"

PersonalController::PersonalController(const ControllerContext &context, QObject *parent)
    : QObject(parent), m_context(context)
{
    connect(&m_context.users, &UserService::profileChanged, this, &PersonalController::profileChanged);
}

QString PersonalController::username() const
{
    return m_context.users.username();
}

QString PersonalController::email() const
{
    return m_context.users.email();
}

bool PersonalController::passwordSet() const
{
    return m_context.users.passwordSet();
}

int PersonalController::level() const
{
    return int(m_context.users.level());
}

PendingValue *PersonalController::load(bool)
{
    return PendingValue::track(_update(), this);
}

QCoro::Task<bool> PersonalController::_update()
{
    // The user service outlives this screen: what arrives is kept even if the page has gone.
    UserService &users = m_context.users;
    auto request = UserProxy(m_context.rpc).info();
    const QVariantMap info = co_await std::move(request);
    users.update(info);
    co_return true;
}
