#include "controllers/plan_texts.h"

#include "util/currency.h"

namespace {
constexpr qint64 kLite = 5;
constexpr qint64 kMonthDays = 30;
} // namespace

QString PlanTexts::title(const Plan &plan)
{
    return plan.name + QStringLiteral(" - ") + QString::number(plan.validity) + QStringLiteral("天");
}

QString PlanTexts::priceLine(qint64 price, qint64 validity)
{
    QString line = Currency::toCurrency(price);
    if (validity > kMonthDays)
        line += QStringLiteral("   ") + Currency::toCurrency(price * kMonthDays / validity) + QStringLiteral("/月");
    return line;
}

QString PlanTexts::savedTag(qint64 saving)
{
    return QStringLiteral("已減") + Currency::toCurrency(saving);
}

QString PlanTexts::details(const Plan &plan)
{
    QString text;
    if (plan.type != kLite)
        text = QStringLiteral("贈送") + QString::number(plan.dataQuota) + QStringLiteral("GB高速流量/月\n");
    return text + QString::number(plan.maxDevices) + QStringLiteral("台設備");
}

QStringList PlanTexts::labelWords(const QString &label)
{
    const QString words = label.simplified();
    return words.isEmpty() ? QStringList() : words.split(u' ');
}

QString PlanTexts::couponChoice(qsizetype usableCount, qint64 chosenSaving, bool chosen)
{
    if (usableCount == 0)
        return QStringLiteral("無可用");
    if (chosen)
        return QStringLiteral("-¥") + Currency::s2Y(chosenSaving);
    return QString::number(usableCount) + QStringLiteral("張可用");
}

int PlanTexts::columnIndex(const QString &tabName)
{
    if (tabName == u"LITE")
        return 1;
    if (tabName == u"PREMIUM")
        return 3;
    return 2;
}

int PlanTexts::columnWidth(const QString &tabName)
{
    return tabName == u"PREMIUM" ? 70 : 32;
}

bool PlanTexts::hasFeature(const QStringList &row, const QString &tabName)
{
    const qsizetype column = columnIndex(tabName);
    if (column >= row.size())
        return false;
    const QString &entry = row[column];
    // The table's cells arrive as texts; a JSON false or null reads "false" or "null".
    return !(entry.isEmpty() || entry == u"0" || entry == u"false" || entry == u"null");
}
