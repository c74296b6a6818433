#include "dududur/logger.h"

Q_LOGGING_CATEGORY(lcDududur, "dududur")

void DududurLogger::log(const QString &message)
{
    qCDebug(lcDududur).noquote() << message;
}

void DududurLogger::log(const QString &message, const QString &error)
{
    qCDebug(lcDududur).noquote() << message << error;
}

QString DududurLogger::describe(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}
