#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// One section of a legal document: a title and its text.
struct ProtocolItem
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString content MEMBER content CONSTANT)
public:
    QString title;
    QString content;

    // A document file: a JSON list of {title, content}. Anything else is a ModelTypeError.
    static QList<ProtocolItem> listFromJson(const QByteArray &json);
    bool operator==(const ProtocolItem &) const = default;
};
