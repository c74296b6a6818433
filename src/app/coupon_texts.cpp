#include "app/coupon_texts.h"

#include "models/coupon.h"
#include "models/iso_date_time.h"
#include "util/currency.h"

#include <optional>

namespace {
constexpr qint64 kAmountOff = 0;
constexpr qint64 kPercentage = 1;
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

bool isDigits(const QString &text)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// An unreadable time is no moment at all: never past, never near.
bool isPast(const QString &expiresAt, const QDateTime &now)
{
    const std::optional<QDateTime> end = IsoDateTime::parse(expiresAt);
    return end && now > *end;
}
} // namespace

QVariantMap CouponTexts::discount(qint64 type, const QString &discount) const
{
    if (type == kPercentage) {
        // Two digits of the share still paid; anything else is drawn as received.
        if (discount.size() != 2 || !isDigits(discount))
            return {{"currency", QString()}, {"figure", discount}, {"fraction", QString()}, {"unit", QStringLiteral("折")}};
        const QString fraction = discount[1] == u'0' ? QString() : QStringLiteral(".") + discount[1];
        return {{"currency", QString()}, {"figure", QString(discount[0])}, {"fraction", fraction}, {"unit", QStringLiteral("折")}};
    }
    QString figure = discount;
    if (isDigits(discount)) {
        // Whole yuan only when exact: rounding would show more than the coupon is worth.
        const qint64 cents = discount.toLongLong();
        figure = cents % 100 == 0 ? QString::number(cents / 100) : Currency::s2Y(cents);
    }
    return {{"currency", type == kAmountOff ? QStringLiteral("¥") : QString()},
            {"figure", figure},
            {"fraction", QString()},
            {"unit", QString()}};
}

QString CouponTexts::condition(qint64 amount) const
{
    if (amount < 1)
        return QStringLiteral("無門檻");
    return QStringLiteral("滿") + QString::number(amount / 100) + QStringLiteral("元可用");
}

QVariantMap CouponTexts::expiry(const QString &expiresAt, const QDateTime &now) const
{
    const std::optional<QDateTime> end = IsoDateTime::parse(expiresAt);
    if (!end)
        return {{"text", QString()}, {"error", false}};
    if (now > *end)
        return {{"text", QStringLiteral("已過期")}, {"error", true}};
    if (now.msecsTo(*end) < kDayMs)
        return {{"text", QStringLiteral("今日到期")}, {"error", true}};
    return {{"text", end->toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("到期")}, {"error", false}};
}

QVariantMap CouponTexts::reason(qint64 state, const QString &expiresAt, const QDateTime &now) const
{
    if (state == Coupon::kUsed)
        return {{"text", QStringLiteral("已使用")}, {"disabled", false}};
    if (state == Coupon::kInvalid)
        return {{"text", QStringLiteral("已失效")}, {"disabled", false}};
    if (state == Coupon::kExpired || isPast(expiresAt, now))
        return {{"text", QStringLiteral("已過期")}, {"disabled", false}};
    return {{"text", QStringLiteral("不符合使用條件")}, {"disabled", true}};
}

double CouponTexts::msUntilChange(const QString &expiresAt, const QDateTime &now) const
{
    const std::optional<QDateTime> end = IsoDateTime::parse(expiresAt);
    if (!end)
        return -1;
    const qint64 left = now.msecsTo(*end);
    if (left < 0)
        return -1;
    // Next the day's warning, then the moment itself (one past it, as "after" is strict).
    return double(left >= kDayMs ? left - kDayMs + 1 : left + 1);
}
