#pragma once
#include <QObject>
#include <QString>

// Money is integer cents of yuan everywhere; these are its two written forms. Static invokables,
// so that QML reaches them through one registered instance.
class Currency : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // "¥1,234,567.89"; a negative amount reads "-¥0.05".
    Q_INVOKABLE static QString toCurrency(qint64 cents);
    // "1234567.89": yuan with two decimals, no sign or separators ("-0.05" when negative).
    Q_INVOKABLE static QString s2Y(qint64 cents);
};
