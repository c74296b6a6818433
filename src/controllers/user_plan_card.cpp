#include "controllers/user_plan_card.h"

#include "util/currency.h"
#include "util/datetime.h"
#include "util/human_duration.h"
#include "util/human_size.h"

#include <QVariantList>
#include <array>

namespace {
const std::array<QString, 3> kUpgradeNames{QStringLiteral("LITE"), QStringLiteral("PRO"), QStringLiteral("PREMIUM")};

QString expiresText(const UserPlan &plan)
{
    if (plan.expiresAt)
        return toLocalString(*plan.expiresAt);
    return plan.duration < 0 ? QStringLiteral("無期限") : toHuman(plan.duration);
}
} // namespace

QString UserPlanCard::upgradeName(qint64 upgradeType)
{
    return upgradeType >= 0 && upgradeType < qint64(kUpgradeNames.size()) ? kUpgradeNames[upgradeType] : QString();
}

UserPlanCard UserPlanCard::make(const UserPlan &plan, bool current, const QList<UpgradeOption> &offers,
                                const QDateTime &now)
{
    UserPlanCard card;
    card.type = plan.type;
    card.name = plan.name();
    card.expires = expiresText(plan);
    card.expired = plan.hasExpired(now);
    // Only the plan in force counts as in use: a second unexpired plan of state 0 is not.
    card.inUse = current && !card.expired;
    card.devices = QString::number(plan.maxDevices) + QStringLiteral("台設備");
    if (card.inUse && plan.dataNextResetAt)
        card.resets = QStringLiteral("於 ") + toLocalString(*plan.dataNextResetAt) + QStringLiteral(" 重置");
    card.hasLimit = plan.hasDataLimit();
    card.progress = qBound(0.0, plan.used(), 1.0);
    if (card.hasLimit) {
        card.usedText = QStringLiteral("已用 ") + toHumanSize(plan.dataUsed, plan.dataQuota);
        card.remainingText = QStringLiteral("剩餘 ") + toHumanSize(plan.available(), plan.dataQuota) +
                             QStringLiteral(" / 共 ") + toHumanSize(plan.dataQuota);
    }
    if (card.expired)
        return card;
    for (const UpgradeOption &offer : offers) {
        const QString target = upgradeName(offer.type);
        // A button reading only "升級" would order an upgrade to nothing the user can see.
        if (target.isEmpty())
            continue;
        card.upgrades << Upgrade{.upgradeType = offer.type,
                                 .amount = offer.amount,
                                 .button = QStringLiteral("升級") + target,
                                 .sheetTitle = QStringLiteral("升級為") + target,
                                 .price = Currency::s2Y(offer.amount)};
    }
    return card;
}

QVariantMap UserPlanCard::toMap() const
{
    QVariantList offers;
    for (const Upgrade &upgrade : upgrades) {
        offers << QVariantMap{{QStringLiteral("upgradeType"), upgrade.upgradeType},
                              {QStringLiteral("amount"), upgrade.amount},
                              {QStringLiteral("button"), upgrade.button},
                              {QStringLiteral("sheetTitle"), upgrade.sheetTitle},
                              {QStringLiteral("price"), upgrade.price}};
    }
    return {{QStringLiteral("type"), type},
            {QStringLiteral("name"), name},
            {QStringLiteral("expires"), expires},
            {QStringLiteral("expired"), expired},
            {QStringLiteral("inUse"), inUse},
            {QStringLiteral("devices"), devices},
            {QStringLiteral("resets"), resets},
            {QStringLiteral("hasLimit"), hasLimit},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("usedText"), usedText},
            {QStringLiteral("remainingText"), remainingText},
            {QStringLiteral("upgrades"), offers}};
}
