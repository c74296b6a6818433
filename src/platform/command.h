#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

// A program and its argument vector. Arguments are never re-parsed by a shell, so a value
// from outside (a node link) stays one argument whatever it contains.
struct Command
{
    QString program;
    QStringList arguments;
    // Set in the program's environment on top of the client's own; not part of text().
    QMap<QString, QString> environment;

    // The one-line form: program, then the arguments separated by spaces, an empty argument or
    // one with spaces in double quotes.
    QString text() const;
    bool operator==(const Command &) const = default;
};
