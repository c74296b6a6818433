#include "controllers/coupons_controller.h"

#include "models/iso_date_time.h"
#include "rpc/coupon_proxy.h"
#include "services/setting_service.h"
#include "util/setting_keys.h"

#include <QPointer>
#include <algorithm>

namespace {
QVariantList toVariants(const QList<Coupon> &coupons)
{
    QVariantList list;
    for (const Coupon &coupon : coupons)
        list << QVariant::fromValue(coupon);
    return list;
}

// Newest first by the time text, as text; a text that is no time at all goes last.
void sortNewestFirst(QList<Coupon> &list, QString Coupon::*time)
{
    std::stable_sort(list.begin(), list.end(), [time](const Coupon &a, const Coupon &b) {
        const bool aReadable = IsoDateTime::parse(a.*time).has_value();
        const bool bReadable = IsoDateTime::parse(b.*time).has_value();
        if (aReadable != bReadable)
            return aReadable;
        return a.*time > b.*time;
    });
}
} // namespace

CouponsController::CouponsController(Deps deps, QObject *parent) : QObject(parent), m_deps(deps) {}

QVariantList CouponsController::couponsList() const
{
    return toVariants(m_coupons);
}

QVariantList CouponsController::usedList() const
{
    return toVariants(m_used);
}

QVariantList CouponsController::expiredList() const
{
    return toVariants(m_expired);
}

QCoro::Task<void> CouponsController::loadAll(bool forceRefresh, qint64 unfilter)
{
    QPointer<CouponsController> self(this);
    auto request = CouponProxy(m_deps.rpc).list(unfilter, forceRefresh);
    const QList<Coupon> answer = co_await std::move(request);
    if (!self)
        co_return;
    if (unfilter == 1) {
        _couponSort(answer);
    } else {
        m_coupons = answer;
        m_used.clear();
        m_expired.clear();
    }
    emit couponsChanged();
    _rememberLatest(answer);
}

void CouponsController::_couponSort(const QList<Coupon> &list)
{
    m_coupons.clear();
    m_used.clear();
    m_expired.clear();
    for (const Coupon &coupon : list) {
        switch (coupon.state) {
        case Coupon::kUnused: m_coupons << coupon; break;
        case Coupon::kUsed: m_used << coupon; break;
        case Coupon::kExpired:
        case Coupon::kInvalid: m_expired << coupon; break;
        default: break; // a state this client does not know is not shown
        }
    }
    sortNewestFirst(m_used, &Coupon::updatedAt);
    sortNewestFirst(m_expired, &Coupon::expiresAt);
}

void CouponsController::_rememberLatest(const QList<Coupon> &list)
{
    qint64 highest = 0;
    for (const Coupon &coupon : list)
        highest = std::max(highest, coupon.id);
    // Looking at coupons counts as having been told about them.
    if (highest > 0 && highest > m_deps.settings.getUserInt(SettingKeys::latestCoupon).value_or(0))
        m_deps.settings.setUserInt(SettingKeys::latestCoupon, highest);
}
