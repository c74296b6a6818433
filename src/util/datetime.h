#pragma once
#include <QDateTime>
#include <QString>

// A moment as the user's local time, "yyyy-MM-dd HH:mm:ss".
QString toLocalString(const QDateTime &moment);
