#pragma once
#include <QJsonValue>
#include <QString>
#include <optional>

// A plan for sale.
struct Plan
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 type MEMBER type CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 dataQuota MEMBER dataQuota CONSTANT)
    Q_PROPERTY(qint64 maxDevices MEMBER maxDevices CONSTANT)
    Q_PROPERTY(qint64 validity MEMBER validity CONSTANT)
    Q_PROPERTY(qint64 price MEMBER price CONSTANT)
    Q_PROPERTY(QString label READ labelText CONSTANT)
public:
    qint64 id = 0;
    qint64 type = 0;
    QString name;
    qint64 dataQuota = 0;
    qint64 maxDevices = 0;
    qint64 validity = 0;
    qint64 price = 0; // cents
    std::optional<QString> label;

    static Plan fromJson(const QJsonValue &json);

    QString labelText() const { return label.value_or(QString()); }
    bool operator==(const Plan &) const = default;
};
