#include "models/help_info.h"

#include "models/json_fields.h"

using namespace JsonFields;

HelpInfo HelpInfo::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"help entry");
    return HelpInfo{.q = requireString(o, u"q"), .a = requireString(o, u"a")};
}
