#include "rpc/ticket_proxy.h"

#include "models/json_fields.h"

using namespace JsonFields;

namespace {
QList<Ticket> ticketsFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"tickets"), &Ticket::fromJson);
}
} // namespace

TicketProxy::TicketProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("tickets")) {}

Ticket TicketProxy::ticketDetailFrom(const QJsonValue &result)
{
    const QJsonObject o = toObject(result, u"ticket detail");
    Ticket ticket = Ticket::fromJson(o.value(QStringLiteral("ticket")));
    ticket.responses = TicketResp::listFromJson(o.value(QStringLiteral("ticket_resps")));
    return ticket;
}

QCoro::Task<QList<Ticket>> TicketProxy::ticketsList(std::optional<bool> forceRefresh) const
{
    return convertResult(call(QStringLiteral("tickets_list"), {.forceRefresh = forceRefresh}), &ticketsFrom);
}

QCoro::Task<Ticket> TicketProxy::ticketsDetail(const QString &ticketId) const
{
    return convertResult(
        call(QStringLiteral("tickets_detail"), {.params = JrpcParams{{QStringLiteral("ticket_id"), ticketId}}, .forceRefresh = true}),
        &ticketDetailFrom);
}

QCoro::Task<void> TicketProxy::create(qint64 type, const QString &title, const QString &content) const
{
    return ignoreResult(call(QStringLiteral("create"), {.params = JrpcParams{{QStringLiteral("type"), type},
                                                                             {QStringLiteral("title"), title},
                                                                             {QStringLiteral("content"), content}},
                                                        .noCache = true}));
}

QCoro::Task<QList<TicketResp>> TicketProxy::reply(const QString &ticketId, const QString &content) const
{
    return convertResult(
        call(QStringLiteral("reply"),
             {.params = JrpcParams{{QStringLiteral("ticket_id"), ticketId}, {QStringLiteral("content"), content}},
              .noCache = true}),
        &TicketResp::listFromJson);
}

QCoro::Task<void> TicketProxy::close(const QString &ticketId) const
{
    return ignoreResult(
        call(QStringLiteral("close"), {.params = JrpcParams{{QStringLiteral("ticket_id"), ticketId}}, .noCache = true}));
}
