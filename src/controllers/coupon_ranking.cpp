#include "controllers/coupon_ranking.h"

#include "models/iso_date_time.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {
constexpr qint64 kAmountOff = 0;
// Pushes amount-off scores below every percentage score.
constexpr qint64 kAmountOffOffset = 100000;
constexpr qint64 kUnreadable = std::numeric_limits<qint64>::min();

// The discount text as a whole number: digits only. Anything else ("8.5", "", "-3") is
// unreadable, never 0, which would mean 100 % off for a percentage.
std::optional<qint64> wholeNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text.toLongLong();
}

bool hasExpired(const QString &expiresAt, const QDateTime &now)
{
    // An unreadable time counts as not expired; the server decides at order creation.
    const std::optional<QDateTime> end = IsoDateTime::parse(expiresAt);
    return end && now > *end;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool isPercentage(const Coupon &coupon)
{
    return coupon.type != kAmountOff;
}
} // namespace

PartCoupon CouponRanking::calDiscount(qint64 price, const Coupon &coupon, const QDateTime &now)
{
    PartCoupon part{.index = 0, .id = coupon.id, .expiresAt = coupon.expiresAt, .discount = 0, .usable = false};
    const std::optional<qint64> value = wholeNumber(coupon.discount);
    // A percentage is the share still paid: 0 to 99.
    const bool readable = value && (!isPercentage(coupon) || *value <= 99);
    if (!readable) {
        part.discount = kUnreadable;
        return part;
    }
    // Only an unused coupon can be used, whatever the list it came in.
    const bool open = coupon.state == Coupon::kUnused && !hasExpired(coupon.expiresAt, now) && price >= coupon.amount;
    if (!open) {
        part.discount = isPercentage(coupon) ? -*value : *value - kAmountOffOffset;
        return part;
    }
    part.discount = isPercentage(coupon) ? floorDiv((100 - *value) * price, 100) : std::min(*value, price);
    part.usable = part.discount >= 1;
    return part;
}

RankCoupons CouponRanking::rank(qint64 price, const QList<Coupon> &coupons, const QDateTime &now)
{
    struct Entry
    {
        PartCoupon part;
        bool percentage;
    };
    QList<Entry> entries;
    for (qsizetype i = 0; i < coupons.size(); ++i) {
        PartCoupon part = calDiscount(price, coupons[i], now);
        part.index = int(i);
        entries.append({part, isPercentage(coupons[i])});
    }
    // Usable ones first; the unusable ones percentage before amount-off, each by its score.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.part.usable != b.part.usable)
            return a.part.usable;
        if (!a.part.usable && a.percentage != b.percentage)
            return a.percentage;
        if (a.part.discount != b.part.discount)
            return a.part.discount > b.part.discount;
        return a.part.expiresAt < b.part.expiresAt;
    });
    RankCoupons ranked;
    for (const Entry &e : entries)
        (e.part.usable ? ranked.usable : ranked.unusable).append(e.part);
    return ranked;
}

QHash<qint64, RankCoupons> CouponRanking::adjust(const QList<Plan> &plans, const QList<Coupon> &coupons,
                                                 const QDateTime &now)
{
    QHash<qint64, RankCoupons> ranked;
    for (const Plan &plan : plans)
        ranked.insert(plan.id, rank(plan.price, coupons, now));
    return ranked;
}
