#pragma once
#include "models/user_plan.h"

#include <QDateTime>
#include <QString>

// What the connect screen's two plan rings show.
namespace PlanSummary {

// The remaining high-speed data split into its number and its unit ("MB" or "GB").
struct Amount
{
    QString number;
    QString unit;
    bool operator==(const Amount &) const = default;
};
Amount remainingData(qint64 bytes);

struct TimeLeft
{
    QString caption;  // "無期限", "試用已結束" or "會員已過期"; empty while counting
    QString number;   // remaining time in its unit (empty with a caption)
    QString unit;     // "天", "小時" or "分鐘"
    double elapsed = 0; // share of the ring, 0..1
    bool live = false;  // the view redraws while counting
};
TimeLeft timeLeft(const UserPlan &plan, const QDateTime &now);

} // namespace PlanSummary
