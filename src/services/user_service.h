#pragma once
#include "util/lifecycle.h"
#include "models/coupon.h"
#include "models/user_plan.h"
#include "rpc/user_proxy.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class SettingService;
struct KivoRpcContext;

// Who the signed-in user is and what they hold: the profile the server reports, the user's
// plans with the current-plan rule, the upgrade offers, and the stored copies of the profile
// and of the current plan so that the last known state is there before the network answers.
class UserService : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(QString username READ username NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(bool passwordSet READ passwordSet NOTIFY profileChanged)
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY profileChanged)
    Q_PROPERTY(QString inviterCode READ inviterCode NOTIFY profileChanged)
    Q_PROPERTY(qint64 level READ level NOTIFY profileChanged)
    Q_PROPERTY(QVariantList plans READ plansList NOTIFY plansChanged)
    Q_PROPERTY(QVariant currentPlan READ currentPlanValue NOTIFY plansChanged)
    // held plan type (as text) -> [{type: upgrade type, amount: cents}]
    Q_PROPERTY(QVariantMap upgradeOptions READ upgradeOptionsMap NOTIFY upgradeOptionsChanged)
public:

    // The service with the stored profile loaded.
    static UserService *init(SettingService &settings, const KivoRpcContext &rpc);

    QString username() const { return m_username; }
    QString email() const { return m_email; }
    bool passwordSet() const { return m_passwordSet; }
    QString inviteCode() const { return m_inviteCode; }
    QString inviterCode() const { return m_inviterCode; }
    qint64 level() const { return m_level; }
    const QList<UserPlan> &plans() const { return m_plans; }
    const UpgradeOffers &upgradeOptions() const { return m_upgradeOptions; }

    // The first plan in force.
    std::optional<UserPlan> currentPlan() const;
    // currentPlan, else the stored current plan (none when what is stored is not usable).
    std::optional<UserPlan> currentPlanWithCache() const;

    // Applies the profile keys the map holds (username, email, inviteCode, inviterCode,
    // passwordSet, level) and stores the profile. A plans list in the map is ignored: plans
    // come from updatePlans alone.
    void update(const QVariantMap &info);
    // Forgets the user (profile, plans and upgrade offers) before another one signs in.
    void reset();
    QCoro::Task<bool> updateInfo();
    // With withUpgrade the offers are fetched anew, or emptied when no plan is in force (they
    // would be another plan's, or another user's). Remote errors pass to the caller.
    QCoro::Task<bool> updatePlans(bool withUpgrade = false);
    // The coupons that arrived since the last announced one, now counted as announced.
    QCoro::Task<QList<Coupon>> checkCoupons();

signals:
    void profileChanged();
    void plansChanged();
    void upgradeOptionsChanged();

private:
    UserService(SettingService &settings, const KivoRpcContext &rpc);
    void _load();
    void _save();
    QVariantList plansList() const;
    QVariant currentPlanValue() const;
    QVariantMap upgradeOptionsMap() const;
    void setUpgradeOptions(UpgradeOffers offers);

    SettingService &m_settings;
    const KivoRpcContext &m_rpc;
    QString m_username;
    QString m_email;
    bool m_passwordSet = false;
    QString m_inviteCode;
    QString m_inviterCode;
    qint64 m_level = -1;
    QList<UserPlan> m_plans;
    UpgradeOffers m_upgradeOptions;
};
