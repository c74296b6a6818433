#pragma once
#include <QLoggingCategory>
#include <QString>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcDududur)

// The transport's log lines, under the name "dududur".
namespace DududurLogger {
void log(const QString &message);
void log(const QString &message, const QString &error);
QString describe(const std::exception &error);
} // namespace DududurLogger
