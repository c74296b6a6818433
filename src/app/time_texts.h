#pragma once
#include <QObject>
#include <QString>
#include <QVariant>

// Times that the server sends as text, read for QML by the one parser of the models, so that a
// screen never reads them differently (JavaScript reads a bare date as UTC, the models as local
// time) and an unreadable time shows no date instead of a fragment of the text.
class TimeTexts : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The moment (a Date in QML), or undefined when the text is not a time.
    Q_INVOKABLE QVariant moment(const QString &text) const;
    // Its local calendar date "yyyy-MM-dd", or empty when the text is not a time.
    Q_INVOKABLE QString date(const QString &text) const;
};
