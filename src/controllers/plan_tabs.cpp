#include "controllers/plan_tabs.h"

#include <algorithm>

namespace {
const QList<PlanTabs::Tab> kTabs{{QStringLiteral("LITE"), QStringLiteral("5")},
                                 {QStringLiteral("PRO"), QStringLiteral("1")},
                                 {QStringLiteral("PREMIUM"), QStringLiteral("2")}};
} // namespace

PlanTabs::Selection PlanTabs::select(const QList<Plan> &plans, const QString &current)
{
    Selection selection;
    for (const Tab &tab : kTabs) {
        const bool present = std::any_of(plans.cbegin(), plans.cend(),
                                         [&](const Plan &p) { return QString::number(p.type) == tab.code; });
        if (present)
            selection.tabs << tab;
    }
    if (selection.tabs.size() == 1) {
        selection.planType = selection.tabs.first().code;
    } else if (selection.tabs.size() > 1) {
        const auto hasTab = [&](const QString &code) {
            return std::any_of(selection.tabs.cbegin(), selection.tabs.cend(), [&](const Tab &t) { return t.code == code; });
        };
        for (const QString &candidate : {current, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}) {
            if (!candidate.isEmpty() && hasTab(candidate)) {
                selection.planType = candidate;
                break;
            }
        }
    }
    return selection;
}
