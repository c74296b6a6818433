#include "controllers/response_ticket_controller.h"

#include "controllers/ticket_controller.h"
#include "rpc/ticket_proxy.h"
#include "util/detached.h"

ResponseTicketController::ResponseTicketController(Deps deps, const KivoRpcContext &rpc, QString id,
                                                   std::function<TicketController *()> detail, QObject *parent)
    : TicketForm(deps, parent), m_rpc(rpc), m_id(std::move(id)), m_detail(std::move(detail))
{
}

QCoro::QmlTask ResponseTicketController::submit(const QString &text)
{
    return _submit(text);
}

QCoro::Task<bool> ResponseTicketController::_submit(const QString &text)
{
    Submission submission;
    submission.send = [this, text] { return send(text); };
    submission.refusal = kRefusal;
    submission.pause = kPause;
    return run(std::move(submission));
}

QCoro::Task<void> ResponseTicketController::send(QString text)
{
    TicketController *detail = m_detail ? m_detail() : nullptr;
    if (detail && detail->id() == m_id)
        return detail->response(std::move(text));
    return discardResult(TicketProxy(m_rpc).reply(m_id, text));
}
