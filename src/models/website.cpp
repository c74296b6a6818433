#include "models/website.h"

#include "models/json_fields.h"

using namespace JsonFields;

Website Website::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"website");
    requireInt(o, u"id"); // checked for shape, not kept
    return Website{
        .name = requireString(o, u"name"),
        .nodes = mapArray(requireArray(o, u"nodes"),
                          [](const QJsonValue &v) {
                              if (const auto id = toInt(v))
                                  return *id;
                              throw ModelTypeError(QStringLiteral("key \"nodes\": expected integers"));
                          }),
        .imageUri = requireString(o, u"imageUri"),
        .uri = requireString(o, u"uri"),
    };
}
