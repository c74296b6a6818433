#pragma once
#include <QJsonValue>
#include <QString>

struct Coupon
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 type MEMBER type CONSTANT)
    Q_PROPERTY(qint64 state MEMBER state CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString discount MEMBER discount CONSTANT)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt CONSTANT)
    Q_PROPERTY(QString expiresAt MEMBER expiresAt CONSTANT)
    Q_PROPERTY(qint64 amount MEMBER amount CONSTANT)
public:
    static constexpr qint64 kUnused = 0;
    static constexpr qint64 kUsed = 1;
    static constexpr qint64 kExpired = 2;
    static constexpr qint64 kInvalid = 3;

    qint64 id = 0;
    qint64 type = 0;
    qint64 state = kUnused;
    QString title;
    QString discount; // always at least two characters ("8" arrives, "08" is kept)
    QString updatedAt;
    QString expiresAt;
    qint64 amount = 0;

    static Coupon fromJson(const QJsonValue &json);
    bool operator==(const Coupon &) const = default;
};
