#pragma once
#include <QDateTime>
#include <QJsonValue>
#include <QString>

struct Order
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(qint64 amount MEMBER amount CONSTANT)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(qint64 state MEMBER state CONSTANT)
    Q_PROPERTY(QString stateString READ stateString CONSTANT)
public:
    static constexpr qint64 kPaying = 1;
    static constexpr qint64 kPaid = 2;
    static constexpr qint64 kCancelled = 3;
    static constexpr qint64 kRefunded = 4;

    qint64 id = 0;
    QString name;
    qint64 amount = 0; // cents
    QDateTime createdAt;
    qint64 state = 0;

    static Order fromJson(const QJsonValue &json);
    QString stateString() const;
    bool operator==(const Order &) const = default;
};
