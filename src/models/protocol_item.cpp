#include "models/protocol_item.h"

#include "models/json_fields.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace JsonFields;

QList<ProtocolItem> ProtocolItem::listFromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw ModelTypeError(QStringLiteral("document: ") + error.errorString());
    if (!document.isArray())
        throw ModelTypeError(QStringLiteral("document: expected a list"));
    return mapArray(document.array(), [](const QJsonValue &value) {
        const QJsonObject o = toObject(value, u"document item");
        return ProtocolItem{.title = requireString(o, u"title"), .content = requireString(o, u"content")};
    });
}
