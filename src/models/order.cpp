#include "models/order.h"

#include "models/iso_date_time.h"
#include "models/json_fields.h"

using namespace JsonFields;

Order Order::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"order");
    requireInt(o, u"type"); // checked for shape, not kept
    const auto createdAt = IsoDateTime::parse(requireString(o, u"createdAt"));
    if (!createdAt)
        throw ModelTypeError(QStringLiteral("key \"createdAt\": expected an ISO-8601 date-time"));
    return Order{
        .id = requireInt(o, u"id"),
        .name = requireString(o, u"name"),
        .amount = requireInt(o, u"amount"),
        .createdAt = *createdAt,
        .state = requireInt(o, u"state"),
    };
}

QString Order::stateString() const
{
    switch (state) {
    case kPaying: return QStringLiteral("支付中");
    case kPaid: return QStringLiteral("已支付");
    case kCancelled: return QStringLiteral("已取消");
    case kRefunded: return QStringLiteral("已退款");
    default: return QString();
    }
}
