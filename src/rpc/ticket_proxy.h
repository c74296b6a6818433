#pragma once
#include "models/ticket.h"
#include "rpc/kivo_module.h"

#include <QList>

// Module "tickets": support tickets.
class TicketProxy : public KivoModule
{
public:
    explicit TicketProxy(const KivoRpcContext &context);

    // Tickets without their responses.
    QCoro::Task<QList<Ticket>> ticketsList(std::optional<bool> forceRefresh = std::nullopt) const;
    // One ticket with its responses.
    QCoro::Task<Ticket> ticketsDetail(const QString &ticketId) const;
    QCoro::Task<void> create(qint64 type, const QString &title, const QString &content) const;
    QCoro::Task<QList<TicketResp>> reply(const QString &ticketId, const QString &content) const;
    QCoro::Task<void> close(const QString &ticketId) const;

    static Ticket ticketDetailFrom(const QJsonValue &result);
};
