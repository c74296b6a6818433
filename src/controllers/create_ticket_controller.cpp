#include "controllers/create_ticket_controller.h"

#include "rpc/ticket_proxy.h"

const QList<CreateTicketController::Type> CreateTicketController::kTypes{
    {QStringLiteral("線路"), 1},
    {QStringLiteral("充值"), 2},
    {QStringLiteral("賬號"), 3},
    {QStringLiteral("其他"), 0},
};

CreateTicketController::CreateTicketController(Deps deps, const KivoRpcContext &rpc, std::function<void()> reloadList,
                                               QObject *parent)
    : TicketForm(deps, parent), m_rpc(rpc), m_reloadList(std::move(reloadList))
{
}

QVariantList CreateTicketController::types() const
{
    QVariantList list;
    for (const Type &type : kTypes)
        list << QVariantMap{{QStringLiteral("label"), type.label}, {QStringLiteral("value"), type.value}};
    return list;
}

QCoro::QmlTask CreateTicketController::submit(int type, const QString &title, const QString &content)
{
    return _submit(type, title, content);
}

QCoro::Task<bool> CreateTicketController::_submit(int type, const QString &title, const QString &content)
{
    Submission submission;
    submission.send = [this, type, title, content] { return TicketProxy(m_rpc).create(type, title, content); };
    submission.refusal = kRefusal;
    submission.done = m_reloadList;
    return run(std::move(submission));
}
