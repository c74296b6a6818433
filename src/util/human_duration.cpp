#include "util/human_duration.h"

namespace {
constexpr qint64 kHour = 3600;
constexpr qint64 kDay = 24 * kHour;
} // namespace

QString toHuman(qint64 seconds)
{
    if (seconds >= kDay)
        return QString::number(seconds / kDay) + QStringLiteral("天");
    if (seconds < kHour)
        return QString::number(seconds / 60) + QStringLiteral("分鐘");
    return QString::number(seconds / kHour) + QStringLiteral("小時");
}
