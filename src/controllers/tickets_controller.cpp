#include "controllers/tickets_controller.h"

#include "app/pending_value.h"
#include "rpc/ticket_proxy.h"

#include <QPointer>

TicketsController::TicketsController(const KivoRpcContext &rpc, QObject *parent) : QObject(parent), m_rpc(rpc) {}

PendingValue *TicketsController::load(bool force)
{
    auto *previous = m_future;
    m_future = PendingValue::track(_load(force), this);
    emit futureChanged();
    if (previous)
        previous->deleteLater();
    return m_future;
}

QCoro::Task<bool> TicketsController::_load(bool force)
{
    QPointer<TicketsController> self(this);
    auto listing = TicketProxy(m_rpc).ticketsList(force);
    QList<Ticket> tickets = co_await std::move(listing);
    if (self)
        refill(std::move(tickets));
    co_return true;
}

void TicketsController::refill(QList<Ticket> tickets)
{
    m_tickets = std::move(tickets);
    m_all.clear();
    m_waiting.clear();
    m_replied.clear();
    m_closed.clear();
    for (const Ticket &ticket : std::as_const(m_tickets)) {
        const QVariant item = QVariant::fromValue(ticket);
        m_all << item;
        switch (ticket.state) {
        case Ticket::kWaiting:
            m_waiting << item;
            break;
        case Ticket::kReplied:
            m_replied << item;
            break;
        case Ticket::kClosed:
            m_closed << item;
            break;
        default:
            break;
        }
    }
    emit ticketsChanged();
}
