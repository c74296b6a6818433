#pragma once
#include "models/coupon.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>

class SettingService;
struct KivoRpcContext;

// The user's coupons. Listed with unfilter 1 they are split for the coupons screen (unused in
// server order, used newest first, expired latest first); with any other value the list is kept
// exactly as received. Either way the highest id seen counts as announced.
class CouponsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList coupons READ couponsList NOTIFY couponsChanged)
    Q_PROPERTY(QVariantList used READ usedList NOTIFY couponsChanged)
    Q_PROPERTY(QVariantList expired READ expiredList NOTIFY couponsChanged)
public:
    struct Deps
    {
        const KivoRpcContext &rpc;
        SettingService &settings;
    };

    explicit CouponsController(Deps deps, QObject *parent = nullptr);

    QCoro::Task<void> loadAll(bool forceRefresh, qint64 unfilter = 1);

    const QList<Coupon> &coupons() const { return m_coupons; }
    const QList<Coupon> &used() const { return m_used; }
    const QList<Coupon> &expired() const { return m_expired; }
    QVariantList couponsList() const;
    QVariantList usedList() const;
    QVariantList expiredList() const;

    void _couponSort(const QList<Coupon> &list);

signals:
    void couponsChanged();

private:
    void _rememberLatest(const QList<Coupon> &list);

    Deps m_deps;
    QList<Coupon> m_coupons;
    QList<Coupon> m_used;
    QList<Coupon> m_expired;
};
