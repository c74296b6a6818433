#pragma once
#include <QObject>
#include <QString>
#include <QVariantMap>

// Length limits of typed text, counted in characters as the user sees them: the two UTF-16
// halves of a character outside the basic plane count once and are never cut apart.
// A QML singleton, so that every limited field counts and cuts the same way.
class TextLimit : public QObject
{
    Q_OBJECT
public:
    struct Fitted
    {
        QString text;
        int cursor = -1; // where the caret goes; -1 when the text was left alone
    };

    using QObject::QObject;

    // The number of characters.
    Q_INVOKABLE static int length(const QString &text);

    // current is previous after one edit. When current is longer than limit, what the edit
    // inserted is cut to the room left, so that the text around it stays as it was (a paste
    // keeps its beginning; a character typed into a full field is refused).
    static Fitted fit(const QString &previous, const QString &current, int limit);
    // fit for QML: {"text", "cursor"}.
    Q_INVOKABLE static QVariantMap fitted(const QString &previous, const QString &current, int limit);
};
