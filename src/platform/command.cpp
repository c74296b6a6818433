#include "platform/command.h"

QString Command::text() const
{
    QStringList parts{program};
    for (const QString &argument : arguments) {
        if (argument.isEmpty() || argument.contains(u' '))
            parts << u'"' + argument + u'"';
        else
            parts << argument;
    }
    return parts.join(u' ');
}
