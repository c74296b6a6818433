#pragma once
#include "models/node.h"
#include "models/user_plan.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Why the current plan may not use a node, as the dialog tells it.
struct NodeRefusal
{
    QString title;
    QString content;
    QString okLabel; // "購買套餐" leads to /plans, "升級套餐" to /personal/plans
    QString route() const;
    bool operator==(const NodeRefusal &) const = default;
};

// The refusal for using node on plan (none: allowed). No node, or the placeholder, needs only
// a plan that has not expired.
std::optional<NodeRefusal> nodeRefusal(const std::optional<UserPlan> &plan, const std::optional<Node> &node,
                                       const QDateTime &now = QDateTime::currentDateTimeUtc());
