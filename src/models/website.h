#pragma once
#include <QJsonValue>
#include <QList>
#include <QString>

// An entry of the website navigation.
struct Website
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QList<qint64> nodes MEMBER nodes CONSTANT)
    Q_PROPERTY(QString imageUri MEMBER imageUri CONSTANT)
    Q_PROPERTY(QString uri MEMBER uri CONSTANT)
public:
    QString name;
    QList<qint64> nodes; // ids of the nodes through which the site works
    QString imageUri;
    QString uri;

    static Website fromJson(const QJsonValue &json);
    bool operator==(const Website &) const = default;
};
