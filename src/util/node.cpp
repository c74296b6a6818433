#include "util/node.h"

namespace {
const QString kBuy = QStringLiteral("購買套餐");
const QString kUpgrade = QStringLiteral("升級套餐");
const QString kCannotUse = QStringLiteral("無法使用線路");
constexpr qint64 kTrial = 4;

bool isOneOf(qint64 value, std::initializer_list<qint64> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}
} // namespace

QString NodeRefusal::route() const
{
    return okLabel == kBuy ? QStringLiteral("/plans") : QStringLiteral("/personal/plans");
}

std::optional<NodeRefusal> nodeRefusal(const std::optional<UserPlan> &plan, const std::optional<Node> &node,
                                       const QDateTime &now)
{
    if (!plan)
        return NodeRefusal{kCannotUse, QStringLiteral("請購買套餐以使用此線路"), kBuy};
    if (plan->hasExpired(now))
        return NodeRefusal{plan->type == kTrial ? QStringLiteral("試用已結束") : QStringLiteral("會員已過期"),
                           QStringLiteral("請購買套餐以繼續使用"), kBuy};
    if (!node || node->id == 0)
        return std::nullopt;
    if (isOneOf(node->type, {1, 2}) && !isOneOf(plan->type, {1, 2, kTrial}))
        return NodeRefusal{kCannotUse, QStringLiteral("請升級PRO套餐以使用此線路"), kUpgrade};
    if (node->type == 3 && !isOneOf(plan->type, {2, kTrial}))
        return NodeRefusal{kCannotUse, QStringLiteral("請升級PREMIUM套餐以使用此線路"), kUpgrade};
    // A plan without a data limit has nothing to use up.
    if (isOneOf(node->type, {2, 3}) && plan->hasDataLimit() && plan->isDataExceed())
        return NodeRefusal{QStringLiteral("高速流量已用完"), QStringLiteral("請升級更高級別套餐或選擇普通線路"), kUpgrade};
    return std::nullopt;
}
