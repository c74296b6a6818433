#pragma once
#include "models/coupon.h"
#include "models/plan.h"

#include <QDateTime>
#include <QHash>
#include <QList>

// One coupon as seen for one plan.
struct PartCoupon
{
    Q_GADGET
    Q_PROPERTY(int index MEMBER index CONSTANT)
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString expiresAt MEMBER expiresAt CONSTANT)
    Q_PROPERTY(qint64 discount MEMBER discount CONSTANT)
    Q_PROPERTY(bool usable MEMBER usable CONSTANT)
public:
    int index = 0;      // position in the coupon list as received
    qint64 id = 0;
    QString expiresAt;  // as received
    // Usable: the saving in cents (at least 1). Unusable: a score that only orders the
    // unusable list, never a saving.
    qint64 discount = 0;
    bool usable = false;
    bool operator==(const PartCoupon &) const = default;
};

// A plan's coupons, each list in rank order.
struct RankCoupons
{
    QList<PartCoupon> usable;
    QList<PartCoupon> unusable;
    bool operator==(const RankCoupons &) const = default;
};

namespace CouponRanking {
// What coupon is worth on a plan of that price at the moment now. Usability is decided here
// and kept as a flag: an unusable coupon's score may be any number.
PartCoupon calDiscount(qint64 price, const Coupon &coupon, const QDateTime &now);

// The coupons (in the order received) ranked for one price: the best saving first, and among
// equal ones the coupon that ends first.
RankCoupons rank(qint64 price, const QList<Coupon> &coupons, const QDateTime &now);

// rank() for every plan, under the plan's id.
QHash<qint64, RankCoupons> adjust(const QList<Plan> &plans, const QList<Coupon> &coupons, const QDateTime &now);
} // namespace CouponRanking
