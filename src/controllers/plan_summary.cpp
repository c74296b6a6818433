#include "controllers/plan_summary.h"

#include <QRegularExpression>

namespace PlanSummary {

namespace {
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kDay = 86400;
constexpr qint64 kHour = 3600;
constexpr qint64 kMonthSeconds = 30 * kDay;
} // namespace

Amount remainingData(qint64 bytes)
{
    const qint64 mb = qMax<qint64>(0, bytes) / kMiB;
    QString text;
    if (mb < 1024) {
        text = QString::number(mb) + QStringLiteral("MB");
    } else if (mb / 1024 >= 1000) {
        text = QString::number(mb / 1024) + QStringLiteral("GB");
    } else {
        text = QString::number(double(mb) / 1024.0, 'f', 1);
        if (text.endsWith(QStringLiteral(".0")))
            text.chop(2);
        text += QStringLiteral("GB");
    }
    // Split right after the last digit.
    static const QRegularExpression lastDigit(QStringLiteral("\\d(?!.*\\d)"));
    const qsizetype cut = text.indexOf(lastDigit) + 1;
    return {text.left(cut), text.mid(cut)};
}

TimeLeft timeLeft(const UserPlan &plan, const QDateTime &now)
{
    if (plan.duration == -1)
        return {.caption = QStringLiteral("無期限")};
    if (plan.hasExpired(now))
        return {.caption = plan.type == 4 ? QStringLiteral("試用已結束") : QStringLiteral("會員已過期")};

    const qint64 remaining = plan.expiresAt ? qMax<qint64>(0, now.secsTo(*plan.expiresAt)) : plan.duration;
    TimeLeft left{.live = true};
    if (remaining >= kDay) {
        left.number = QString::number(remaining / kDay);
        left.unit = QStringLiteral("天");
    } else if (remaining >= kHour) {
        left.number = QString::number(remaining / kHour);
        left.unit = QStringLiteral("小時");
    } else {
        left.number = QString::number(remaining / 60);
        left.unit = QStringLiteral("分鐘");
    }
    if (plan.duration >= 1 && plan.duration < kMonthSeconds)
        left.elapsed = 1.0 - double(remaining) / double(plan.duration);
    else
        left.elapsed = qMax<qint64>(0, 30 - remaining / kDay) / 30.0;
    left.elapsed = qBound(0.0, left.elapsed, 1.0);
    return left;
}

} // namespace PlanSummary
