#pragma once
#include "models/plan.h"

#include <QList>
#include <QString>

// The tabs of the plans screen: one per plan type on sale, and which of them is selected.
namespace PlanTabs {
struct Tab
{
    QString name;
    QString code; // the plan type as decimal text
    bool operator==(const Tab &) const = default;
};

struct Selection
{
    QList<Tab> tabs;
    QString planType; // the selected tab's code; empty with no tab
    bool operator==(const Selection &) const = default;
};

// Tabs in the fixed order LITE, PRO, PREMIUM for the types present (other types get none).
// current (the earlier choice, or the route's level) stays selected when it has a tab;
// otherwise PRO is preferred, then PREMIUM, then LITE.
Selection select(const QList<Plan> &plans, const QString &current);
} // namespace PlanTabs
