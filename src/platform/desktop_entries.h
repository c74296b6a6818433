#pragma once
#include "platform/application_source.h"

#include <QString>
#include <QStringList>

// The applications of the XDG desktop entries (applications/*.desktop in the data directories):
// those shown in menus, whose program is found, named by the program's absolute path.
class DesktopEntries : public ApplicationSource
{
public:
    // dataDirs in precedence order; default: XDG_DATA_HOME, then XDG_DATA_DIRS.
    explicit DesktopEntries(QStringList dataDirs = {});

    // Sorted by name; one per program.
    QList<ProxyApp> applications() const override;

    // The program of an Exec value: its first argument, unquoted, past an `env` and its
    // variable settings, field codes removed. Empty when there is none.
    static QString programOf(const QString &exec);
    // The absolute path of program: as it stands when absolute, else found on PATH; empty
    // when it is no executable file.
    static QString resolveProgram(const QString &program);

private:
    QString iconFile(const QString &icon) const;

    QStringList m_dataDirs;
};
