#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The texts of a coupon card, worked out from the coupon's fields and a given moment so that
// the card, its tests and the ranking read every coupon time with the same parser.
class CouponTexts : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The discount as drawn: { currency: "¥" or "", figure: large part, fraction: ".5" or "",
    // unit: "折" or "" }.
    Q_INVOKABLE QVariantMap discount(qint64 type, const QString &discount) const;
    // "無門檻" or "滿29元可用".
    Q_INVOKABLE QString condition(qint64 amount) const;
    // The expiry line of a usable card: { text, error }.
    Q_INVOKABLE QVariantMap expiry(const QString &expiresAt, const QDateTime &now) const;
    // Why a card cannot be used: { text, disabled }.
    Q_INVOKABLE QVariantMap reason(qint64 state, const QString &expiresAt, const QDateTime &now) const;
    // Milliseconds from now until the expiry line next changes, or -1 when it never does.
    Q_INVOKABLE double msUntilChange(const QString &expiresAt, const QDateTime &now) const;
};
