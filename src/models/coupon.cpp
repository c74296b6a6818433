#include "models/coupon.h"

#include "models/json_fields.h"

using namespace JsonFields;

Coupon Coupon::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"coupon");
    QString discount = requireString(o, u"discount");
    if (discount.size() == 1)
        discount.prepend(u'0');
    return Coupon{
        .id = requireInt(o, u"id"),
        .type = requireInt(o, u"type"),
        .state = requireInt(o, u"state"),
        .title = requireString(o, u"title"),
        .discount = discount,
        .updatedAt = requireString(o, u"updatedAt"),
        .expiresAt = requireString(o, u"expiresAt"),
        .amount = optionalInt(o, u"amount", 0),
    };
}
