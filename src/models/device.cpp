#include "models/device.h"

#include "models/iso_date_time.h"
#include "models/json_fields.h"

using namespace JsonFields;

Device Device::create(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"device");
    const auto updatedAt = IsoDateTime::parse(requireString(o, u"updatedAt"));
    if (!updatedAt)
        throw ModelTypeError(QStringLiteral("key \"updatedAt\": expected an ISO-8601 date-time"));
    return Device{
        .id = requireInt(o, u"id"),
        .name = requireString(o, u"name"),
        .platform = requireInt(o, u"platform"),
        .current = optionalBool(o, u"current").value_or(false),
        .updatedAt = *updatedAt,
    };
}

QString Device::icon() const
{
    switch (platform) {
    case 1: return QStringLiteral("phone_android");
    case 2: return QStringLiteral("phone_iphone");
    case 3: return QStringLiteral("laptop_windows");
    case 4: return QStringLiteral("laptop_mac");
    case 5: return QStringLiteral("laptop_chromebook");
    default: return QStringLiteral("laptop");
    }
}
