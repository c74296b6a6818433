#pragma once
#include "controllers/coupon_ranking.h"
#include "controllers/plan_tabs.h"
#include "controllers/purchase_gate.h"
#include "models/plan.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

class CouponsController;
class PendingValue;
class ServiceRegistry;
class SettingService;
struct KivoRpcContext;

// Behind the plans screen and its coupon choice: the plans on sale in tabs by type, the user's
// coupons ranked for each plan, the coupon chosen in the purchase sheet, and the purchase.
// Its coupon list is its own (kept as received): no other screen's coupons can replace it.
class PlansController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
    Q_PROPERTY(QVariantList plans READ plansList NOTIFY plansChanged)
    // plan id (as text) -> {usable: [PartCoupon], unusable: [PartCoupon]}
    Q_PROPERTY(QVariantMap rankedCoupons READ rankedCouponsMap NOTIFY rankedCouponsChanged)
    // The coupons as received; a PartCoupon's index points into it.
    Q_PROPERTY(QVariantList coupons READ couponsList NOTIFY rankedCouponsChanged)
    Q_PROPERTY(int couponIndex READ couponIndex WRITE setCouponIndex NOTIFY couponIndexChanged)
    Q_PROPERTY(bool reloading READ reloading NOTIFY reloadingChanged)
    Q_PROPERTY(QString planType READ planType WRITE setPlanType NOTIFY planTypeChanged)
    // [{name, code}]
    Q_PROPERTY(QVariantList planTypes READ planTypesList NOTIFY planTypesChanged)
    Q_PROPERTY(QVariantList comparisonRows READ comparisonRows NOTIFY comparisonRowsChanged)
public:
    static inline const QString kCreatingOrder = QStringLiteral("正在創建訂單");
    static inline const QString kNotFound = QStringLiteral("套餐或優惠券不存在");
    static constexpr qint64 kNotFoundCode = -404;

    struct Deps
    {
        const KivoRpcContext &rpc;
        SettingService &settings;
        PurchaseGate::Deps gate;
        // The plan comparison rows, held by the home screen (none while it has not got them).
        std::function<QVariantList()> comparisonRows = [] { return QVariantList(); };
    };

    // level: the route's preferred tab ("" for none).
    PlansController(Deps deps, const QString &level, QObject *parent = nullptr);
    // From the registered services; null when one is missing.
    static PlansController *create(ServiceRegistry &registry, const QString &level);

    PendingValue *future() const { return m_future; }
    const QList<Plan> &plans() const { return m_plans; }
    QVariantList plansList() const;
    const QHash<qint64, RankCoupons> &rankedCoupons() const { return m_ranked; }
    QVariantMap rankedCouponsMap() const;
    QVariantList couponsList() const;
    int couponIndex() const { return m_couponIndex; }
    void setCouponIndex(int index);
    bool reloading() const { return m_reloading; }
    QString planType() const { return m_planType; }
    void setPlanType(const QString &code);
    const QList<PlanTabs::Tab> &planTypes() const { return m_planTypes; }
    QVariantList planTypesList() const;
    QVariantList comparisonRows() const;
    CouponsController &couponsController() const { return *m_coupons; }

    // The loader page's load: the first visit passes forceload, the refresh action true.
    Q_INVOKABLE PendingValue *load(bool forceRefresh);
    // The full reload after a purchase the server refused.
    Q_INVOKABLE void reloadData();
    // The purchase sheet opens: the best coupon is chosen when there is one.
    Q_INVOKABLE void preBuy(qint64 planId);
    // The sheet's pay button; couponId 0 for none. Runs by itself.
    Q_INVOKABLE void buy(const QVariant &plan, qint64 couponId);
    // The compare page was shown: it no longer opens by itself.
    Q_INVOKABLE void markCompared();

    // Texts and measures of the screen (see PlanTexts).
    Q_INVOKABLE static QString titleText(const QVariant &plan);
    Q_INVOKABLE static QString priceLine(qint64 price, qint64 validity);
    Q_INVOKABLE static QString savedTag(qint64 saving);
    Q_INVOKABLE static QString detailsText(const QVariant &plan);
    Q_INVOKABLE static QStringList labelWords(const QString &label);
    Q_INVOKABLE static QString couponChoice(int usableCount, qint64 chosenSaving, bool chosen);
    Q_INVOKABLE static int columnWidth(const QString &tabName);
    Q_INVOKABLE static bool hasFeature(const QStringList &row, const QString &tabName);

    QCoro::Task<bool> _load(bool forceRefresh);
    QCoro::Task<PurchaseGate::Result> _buy(Plan plan, qint64 couponId);

signals:
    void futureChanged();
    void plansChanged();
    void rankedCouponsChanged();
    void couponIndexChanged();
    void reloadingChanged();
    void planTypeChanged();
    void planTypesChanged();
    void comparisonRowsChanged();
    // The compare page should open by itself (once per installation).
    void compareRequested();

private:
    QCoro::Task<bool> _reload();
    PendingValue *setFuture(PendingValue *future);
    void setReloading(bool reloading);
    void applyPlanTypes(const PlanTabs::Selection &selection);

    Deps m_deps;
    CouponsController *m_coupons;
    PurchaseGate *m_gate;
    PendingValue *m_future = nullptr;
    QList<Plan> m_plans;
    QHash<qint64, RankCoupons> m_ranked;
    int m_couponIndex = -1;
    bool m_reloading = false;
    QString m_planType;
    QList<PlanTabs::Tab> m_planTypes;
    bool m_compareOffered = false;
};
