#include "models/node.h"

#include "models/json_fields.h"

using namespace JsonFields;

const Node &Node::smartRoute()
{
    static const Node placeholder{.name = QStringLiteral("智能線路")};
    return placeholder;
}

Node Node::fromJson(const QJsonValue &json, const QString &group)
{
    const QJsonObject o = toObject(json, u"node");
    return Node{
        .id = requireInt(o, u"id"),
        .type = requireInt(o, u"type"),
        .name = requireString(o, u"name"),
        .group = group,
        .region = requireString(o, u"region"),
        .nodeId = requireInt(o, u"nodeId"),
        .address = optionalString(o, u"address").value_or(QString()),
        .port = optionalInt(o, u"port", 0),
        .features = requireString(o, u"features"),
        .iconUri = optionalString(o, u"iconUri"),
        .isNew = optionalInt(o, u"new", 0),
        .planType = optionalInt(o, u"planType", 0),
    };
}

NodeGroup NodeGroup::fromJson(const QJsonValue &json)
{
    const QJsonObject o = toObject(json, u"node group");
    NodeGroup group{.name = requireString(o, u"name")};
    group.items = mapArray(requireArray(o, u"items"), [&](const QJsonValue &v) { return Node::fromJson(v, group.name); });
    return group;
}
