#include "controllers/ticket_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/pending_value.h"
#include "rpc/jrpc_error.h"
#include "rpc/ticket_proxy.h"
#include "util/logger.h"
#include "util/network_error.h"

#include <QCoreApplication>
#include <QPointer>

TicketController::TicketController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    m_ticket.state = Ticket::kPlaceholder;
}

PendingValue *TicketController::load()
{
    return PendingValue::track(loadTicket(), this);
}

QCoro::Task<Ticket> TicketController::loadTicket()
{
    QPointer<TicketController> self(this);
    auto request = TicketProxy(m_deps.rpc).ticketsDetail(m_deps.id);
    Ticket ticket = co_await std::move(request);
    if (self)
        setTicket(ticket);
    co_return ticket;
}

QCoro::Task<void> TicketController::response(QString text)
{
    QPointer<TicketController> self(this);
    auto request = TicketProxy(m_deps.rpc).reply(m_deps.id, text);
    QList<TicketResp> replies = co_await std::move(request);
    if (!self)
        co_return;
    m_changed = true;
    Ticket updated = m_ticket;
    updated.state = Ticket::kWaiting;
    const bool answered = !replies.isEmpty();
    if (answered)
        updated.responses = std::move(replies);
    setTicket(std::move(updated));
    if (answered)
        co_return;
    // The reply went through but the answer left out the conversation: read it again rather
    // than show none.
    try {
        auto reload = loadTicket();
        co_await std::move(reload);
    } catch (const JrpcError &e) {
        qCWarning(lcApp) << "ticket reload after a reply failed:" << e.what();
    } catch (const NetworkError &e) {
        qCWarning(lcApp) << "ticket reload after a reply failed:" << e.what();
    }
}

QCoro::Task<void> TicketController::close()
{
    QPointer<TicketController> self(this);
    auto request = TicketProxy(m_deps.rpc).close(m_deps.id);
    co_await std::move(request);
    if (!self)
        co_return;
    m_changed = true;
    Ticket updated = m_ticket;
    updated.state = Ticket::kClosed;
    setTicket(std::move(updated));
}

QCoro::QmlTask TicketController::askClose()
{
    return _askClose();
}

QCoro::Task<bool> TicketController::_askClose()
{
    QPointer<TicketController> self(this);
    AlertOptions options;
    options.content = kCloseContent;
    options.title = kCloseTitle;
    options.okLabel = AppAlertDialog::kOk;
    options.cancelLabel = AppAlertDialog::kCancel;
    auto asking = m_deps.alerts.show(std::move(options));
    const std::optional<bool> answer = co_await std::move(asking);
    if (!self || answer != true)
        co_return false;
    Api &api = m_deps.api;
    auto closing = api.requestGuard([this, &api] { return api.sessionGuard([this] { return close(); }); });
    const std::optional<bool> closed = co_await std::move(closing);
    co_return closed.value_or(false);
}

void TicketController::setTicket(Ticket ticket)
{
    m_ticket = std::move(ticket);
    emit ticketChanged();
}

void TicketController::onClose()
{
    if (!m_changed || !m_deps.runOnClose)
        return;
    // After the step that removed this controller (the detail screen leaving).
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::exchange(m_deps.runOnClose, nullptr),
                              Qt::QueuedConnection);
}
