#include "models/plan.h"

#include "models/json_fields.h"

using namespace JsonFields;

Plan Plan::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"plan");
    // Checked for shape, not kept.
    requireInt(o, u"listPrice");
    optionalBool(o, u"recommended");
    return Plan{
        .id = requireInt(o, u"id"),
        .type = requireInt(o, u"type"),
        .name = requireString(o, u"name"),
        .dataQuota = requireInt(o, u"dataQuota"),
        .maxDevices = requireInt(o, u"maxDevices"),
        .validity = requireInt(o, u"validity"),
        .price = requireInt(o, u"price"),
        .label = optionalString(o, u"label"),
    };
}
