#pragma once
#include "models/coupon.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>

class PendingValue;
class ServiceRegistry;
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
    // The latest load of the coupons screen (busy, content or error).
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
public:
    struct Deps
    {
        const KivoRpcContext &rpc;
        SettingService &settings;
    };

    explicit CouponsController(Deps deps, QObject *parent = nullptr);
    // The coupons screen's own instance, or null before sign-in services exist.
    static CouponsController *create(ServiceRegistry &registry);

    QCoro::Task<void> loadAll(bool forceRefresh, qint64 unfilter = 1);
    // The coupons screen's load (force: past the response cache), made the one it shows.
    Q_INVOKABLE PendingValue *load(bool forceRefresh);
    PendingValue *future() const { return m_future; }

    const QList<Coupon> &coupons() const { return m_coupons; }
    const QList<Coupon> &used() const { return m_used; }
    const QList<Coupon> &expired() const { return m_expired; }
    QVariantList couponsList() const;
    QVariantList usedList() const;
    QVariantList expiredList() const;

    void _couponSort(const QList<Coupon> &list);

signals:
    void couponsChanged();
    void futureChanged();

private:
    void _rememberLatest(const QList<Coupon> &list);

    Deps m_deps;
    QList<Coupon> m_coupons;
    QList<Coupon> m_used;
    QList<Coupon> m_expired;
    PendingValue *m_future = nullptr;
};
