#pragma once
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

// A plan the user holds. Also kept in the user-scoped setting `current_plan` in a text form.
struct UserPlan
{
    Q_GADGET
    Q_PROPERTY(qint64 type MEMBER type CONSTANT)
    Q_PROPERTY(qint64 duration MEMBER duration CONSTANT)
    Q_PROPERTY(qint64 dataQuota MEMBER dataQuota CONSTANT)
    Q_PROPERTY(qint64 dataUsed MEMBER dataUsed CONSTANT)
    Q_PROPERTY(qint64 maxDevices MEMBER maxDevices CONSTANT)
    Q_PROPERTY(QDateTime dataNextResetAt READ dataNextResetAtOrNull CONSTANT)
    Q_PROPERTY(QDateTime expiresAt READ expiresAtOrNull CONSTANT)
    Q_PROPERTY(qint64 state MEMBER state CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(qint64 available READ available CONSTANT)
    Q_PROPERTY(bool hasDataLimit READ hasDataLimit CONSTANT)
    Q_PROPERTY(bool isDataExceed READ isDataExceed CONSTANT)
    Q_PROPERTY(double used READ used CONSTANT)
public:
    static constexpr qint64 kStateInForce = 0;
    static constexpr qint64 kStateEnded = 2;

    qint64 type = 0; // 0 free, 1 PRO, 2 PREMIUM, 3 data pack, 4 trial, 5 LITE
    qint64 duration = 0;
    qint64 dataQuota = 0; // bytes; 0 = unlimited
    qint64 dataUsed = 0;  // bytes
    qint64 maxDevices = 0;
    std::optional<QDateTime> dataNextResetAt;
    std::optional<QDateTime> expiresAt;
    qint64 state = kStateInForce;

    static UserPlan create(const QJsonValue &json);
    // Reads the storage form; none when there is no usable stored plan.
    static std::optional<UserPlan> fromStorage(const QString &text);
    QString toString() const;

    qint64 available() const { return dataQuota >= dataUsed ? dataQuota - dataUsed : 0; }
    // Also true for unlimited plans: callers test hasDataLimit first.
    bool isDataExceed() const { return available() == 0; }
    bool hasDataLimit() const { return dataQuota > 0; }
    double used() const { return dataQuota > 0 ? double(dataUsed) / double(dataQuota) : 0.0; }
    Q_INVOKABLE bool hasExpired(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    Q_INVOKABLE bool curPayedUser(const QDateTime &now = QDateTime::currentDateTimeUtc()) const;
    QString name() const;

    QDateTime dataNextResetAtOrNull() const { return dataNextResetAt.value_or(QDateTime()); }
    QDateTime expiresAtOrNull() const { return expiresAt.value_or(QDateTime()); }
    bool operator==(const UserPlan &) const = default;
};
