#pragma once
#include "models/plan.h"

#include <QString>
#include <QStringList>

// The texts of the plans screen: plan cards, the purchase sheet and the compare page.
namespace PlanTexts {
// "PRO 年付 - 365天".
QString title(const Plan &plan);
// The price, and for plans longer than 30 days its monthly share: "¥300.00   ¥24.65/月".
QString priceLine(qint64 price, qint64 validity);
// The tag beside the discounted price: "已減¥60.00".
QString savedTag(qint64 saving);
// The data quota line (none for LITE) and the number of devices.
QString details(const Plan &plan);
// One chip per blank-separated word of the label.
QStringList labelWords(const QString &label);

// The purchase sheet's coupon button: "無可用", the chosen coupon's saving, or the number of
// usable coupons when none is chosen.
QString couponChoice(qsizetype usableCount, qint64 chosenSaving, bool chosen);

// The compare page. A row is (feature, LITE, PRO, PREMIUM); an entry that is absent, "0",
// "false", "null" or empty means the plan type lacks the feature.
int columnIndex(const QString &tabName);
int columnWidth(const QString &tabName);
bool hasFeature(const QStringList &row, const QString &tabName);
} // namespace PlanTexts
