#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The two custom rule files, user_gfw_0.txt (direct) and user_gfw_1.txt (proxy): for each rule
// a line of a double quote, the domain, a double quote, a comma and CR LF, nothing else. The
// PAC server pastes a file's text between "[" and "]" of its script.
namespace SmartUrlFile {

// "user_gfw_" + strategy + ".txt" inside directory.
QString path(const QString &directory, int strategy);

struct Contents
{
    QStringList domains; // the rules, in file order
    QStringList dropped; // lines that are no rule, as they stand
};

// The rules of a file's bytes. The first non-blank line decides whether the file is a rule
// list at all (it holds `(^|\.)` or `",`); each line then gives the domain with every double
// quote and comma removed. Blank lines are skipped; a line that is not rule text is dropped,
// since it could break the whole script (a trailing backslash escapes the closing quote).
Contents parse(const QByteArray &bytes);
// parse() of the file at path; nothing when it is missing or unreadable.
Contents read(const QString &path);
// The file's bytes for these domains.
QByteArray format(const QStringList &domains);

} // namespace SmartUrlFile
