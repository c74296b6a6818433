#include "controllers/questions_controller.h"

#include "app/pending_value.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "models/question_item.h"
#include "rpc/system_proxy.h"
#include "services/session_service.h"
#include "util/app_info.h"

QuestionsController::QuestionsController(const KivoRpcContext &rpc, QObject *parent) : QObject(parent), m_rpc(rpc) {}

QuestionsController *QuestionsController::create(ServiceRegistry &registry)
{
    const auto found = registry.findAll<AppInfo, SessionService>();
    if (!found)
        return nullptr;
    auto &[appInfo, session] = *found;
    return new QuestionsController(controllerRpc(appInfo, session));
}

PendingValue *QuestionsController::load(bool force)
{
    Q_UNUSED(force);
    PendingValue *previous = std::exchange(m_future, PendingValue::track(_load(), this));
    emit futureChanged();
    if (previous)
        previous->deleteLater();
    return m_future;
}

QCoro::Task<QVariantList> QuestionsController::_load() const
{
    // Only the context is needed, and it outlives the screen.
    const KivoRpcContext &rpc = m_rpc;
    auto request = SystemProxy(rpc).helps();
    const QList<HelpInfo> helps = co_await std::move(request);
    QVariantList items;
    for (const QuestionItem &item : QuestionItem::fromHelps(helps))
        items << QVariant::fromValue(item);
    co_return items;
}
