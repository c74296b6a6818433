#include "models/ticket.h"

#include "models/json_fields.h"

using namespace JsonFields;

TicketResp TicketResp::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"ticket response");
    requireInt(o, u"id"); // checked for shape, not kept
    return TicketResp{
        .type = requireInt(o, u"type"),
        .content = requireString(o, u"content"),
        .createdAt = requireString(o, u"createdAt"),
    };
}

QString TicketResp::author() const
{
    return mine() ? QStringLiteral("我") : QStringLiteral("客服");
}

QList<TicketResp> TicketResp::listFromJson(const QJsonValue &json)
{
    if (json.isNull() || json.isUndefined())
        return {};
    return mapArray(toArray(json, u"ticket responses"), &TicketResp::fromJson);
}

Ticket Ticket::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"ticket");
    return Ticket{
        .ticketId = requireInt(o, u"ticketId"),
        .title = requireString(o, u"title"),
        .content = requireString(o, u"content"),
        .state = requireInt(o, u"state"),
        .createdAt = requireString(o, u"createdAt"),
        .updatedAt = requireString(o, u"updatedAt"),
    };
}

QString Ticket::labelOf(qint64 state)
{
    switch (state) {
    case kWaiting:
        return QStringLiteral("待回復");
    case kReplied:
        return QStringLiteral("已回復");
    case kClosed:
        return QStringLiteral("已關閉");
    default:
        return {};
    }
}

QVariantList Ticket::responseList() const
{
    QVariantList list;
    list.reserve(responses.size());
    for (const TicketResp &resp : responses)
        list << QVariant::fromValue(resp);
    return list;
}
