#pragma once
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// A server the user can connect through.
struct Node
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 type MEMBER type CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString group MEMBER group CONSTANT)
    Q_PROPERTY(QString region MEMBER region CONSTANT)
    Q_PROPERTY(qint64 nodeId MEMBER nodeId CONSTANT)
    Q_PROPERTY(QString address MEMBER address CONSTANT)
    Q_PROPERTY(qint64 port MEMBER port CONSTANT)
    Q_PROPERTY(QString features MEMBER features CONSTANT)
    Q_PROPERTY(QString iconUri READ iconUriText CONSTANT)
    Q_PROPERTY(qint64 isNew MEMBER isNew CONSTANT)
    Q_PROPERTY(qint64 planType MEMBER planType CONSTANT)
public:
    qint64 id = 0;
    qint64 type = 0;
    QString name;
    QString group; // the list group it came from; empty for a recommended node
    QString region;
    qint64 nodeId = 0;
    QString address;
    qint64 port = 0;
    QString features;
    std::optional<QString> iconUri;
    qint64 isNew = 0; // the wire key "new"; 1 marks a new node
    qint64 planType = 0;

    // The placeholder shown when no node is chosen: id 0, name "智能線路".
    static const Node &smartRoute();
    static Node fromJson(const QJsonValue &json, const QString &group = {});

    QString iconUriText() const { return iconUri.value_or(QString()); }
    bool operator==(const Node &) const = default;
};

struct NodeGroup
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
public:
    QString name;
    QList<Node> items; // each with this group's name as its group

    static NodeGroup fromJson(const QJsonValue &json);
};

