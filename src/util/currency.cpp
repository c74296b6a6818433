#include "util/currency.h"

namespace {
// Integer arithmetic only: a yuan figure must never pick up a rounding error of a double.
QString yuan(qint64 cents, bool grouped)
{
    // The magnitude as unsigned, so that the smallest qint64 has one too.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    QString whole = QString::number(magnitude / 100);
    if (grouped) {
        for (qsizetype at = whole.size() - 3; at > 0; at -= 3)
            whole.insert(at, u',');
    }
    return whole + u'.' + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
} // namespace

QString Currency::toCurrency(qint64 cents)
{
    return (cents < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + yuan(cents, true);
}

QString Currency::s2Y(qint64 cents)
{
    return (cents < 0 ? QStringLiteral("-") : QString()) + yuan(cents, false);
}
