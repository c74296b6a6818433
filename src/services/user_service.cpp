#include "services/user_service.h"

#include "rpc/coupon_proxy.h"
#include "services/setting_service.h"
#include "util/setting_keys.h"

#include <QPointer>

UserService::UserService(SettingService &settings, const KivoRpcContext &rpc) : m_settings(settings), m_rpc(rpc) {}

UserService *UserService::init(SettingService &settings, const KivoRpcContext &rpc)
{
    auto *service = new UserService(settings, rpc);
    service->_load();
    return service;
}

void UserService::_load()
{
    m_username = m_settings.getString(SettingKeys::username).value_or(QString());
    m_email = m_settings.getString(SettingKeys::email).value_or(QString());
    m_inviteCode = m_settings.getString(SettingKeys::inviteCode).value_or(QString());
    m_inviterCode = m_settings.getString(SettingKeys::inviterCode).value_or(QString());
    m_passwordSet = m_settings.getBool(SettingKeys::passwordSet).value_or(false);
    m_level = m_settings.getInt(SettingKeys::userLevel).value_or(-1);
    emit profileChanged();
}

void UserService::_save()
{
    m_settings.setString(SettingKeys::username, m_username);
    m_settings.setString(SettingKeys::email, m_email);
    m_settings.setString(SettingKeys::inviteCode, m_inviteCode);
    m_settings.setString(SettingKeys::inviterCode, m_inviterCode);
    m_settings.setBool(SettingKeys::passwordSet, m_passwordSet);
    m_settings.setInt(SettingKeys::userLevel, m_level);
}

std::optional<UserPlan> UserService::currentPlan() const
{
    for (const UserPlan &plan : m_plans) {
        if (plan.state == UserPlan::kStateInForce)
            return plan;
    }
    return std::nullopt;
}

std::optional<UserPlan> UserService::currentPlanWithCache() const
{
    if (auto plan = currentPlan())
        return plan;
    const std::optional<QString> stored = m_settings.getUserString(SettingKeys::currentPlan);
    return stored ? UserPlan::fromStorage(*stored) : std::nullopt;
}

void UserService::update(const QVariantMap &info)
{
    const auto text = [&info](const char *key, QString &field) {
        const auto it = info.constFind(QLatin1String(key));
        if (it != info.constEnd())
            field = it->toString();
    };
    text("username", m_username);
    text("email", m_email);
    text("inviteCode", m_inviteCode);
    text("inviterCode", m_inviterCode);
    if (const auto it = info.constFind(QStringLiteral("passwordSet")); it != info.constEnd())
        m_passwordSet = it->toBool();
    if (const auto it = info.constFind(QStringLiteral("level")); it != info.constEnd())
        m_level = it->toLongLong();
    emit profileChanged();
    _save();
}

void UserService::reset()
{
    m_username.clear();
    m_email.clear();
    m_inviteCode.clear();
    m_inviterCode.clear();
    m_passwordSet = false;
    m_level = -1;
    m_plans.clear();
    emit profileChanged();
    emit plansChanged();
    // The next user may hold a plan of the same type: the offers and prices are not theirs.
    setUpgradeOptions(UpgradeOffers());
    _save();
}

QCoro::Task<bool> UserService::updateInfo()
{
    const QPointer<UserService> self(this);
    const QVariantMap info = co_await UserProxy(m_rpc).info();
    if (!self)
        co_return false;
    update(info);
    co_return true;
}

QCoro::Task<bool> UserService::updatePlans(bool withUpgrade)
{
    const QPointer<UserService> self(this);
    const UserProxy users(m_rpc);
    QList<UserPlan> plans = co_await users.plans();
    if (!self)
        co_return false;
    m_plans = std::move(plans);
    emit plansChanged();
    const std::optional<QString> stored = m_settings.getUserString(SettingKeys::currentPlan);
    if (const std::optional<UserPlan> current = currentPlan()) {
        if (withUpgrade) {
            UpgradeOffers offers = co_await users.upgrade();
            if (!self)
                co_return false;
            setUpgradeOptions(std::move(offers));
        }
        const QString text = current->toString();
        if (stored != text)
            m_settings.setUserString(SettingKeys::currentPlan, text);
    } else {
        if (withUpgrade)
            setUpgradeOptions(UpgradeOffers());
        if (stored)
            m_settings.setUserString(SettingKeys::currentPlan, std::nullopt);
    }
    co_return true;
}

QCoro::Task<QList<Coupon>> UserService::checkCoupons()
{
    const QPointer<UserService> self(this);
    const qint64 announced = m_settings.getUserInt(SettingKeys::latestCoupon).value_or(0);
    const CouponCheck check = co_await CouponProxy(m_rpc).check(announced);
    if (self && check.id > announced)
        m_settings.setUserInt(SettingKeys::latestCoupon, check.id);
    co_return check.coupons;
}

QVariantList UserService::plansList() const
{
    QVariantList list;
    for (const UserPlan &plan : m_plans)
        list << QVariant::fromValue(plan);
    return list;
}

QVariant UserService::currentPlanValue() const
{
    const std::optional<UserPlan> plan = currentPlan();
    return plan ? QVariant::fromValue(*plan) : QVariant();
}

QVariantMap UserService::upgradeOptionsMap() const
{
    QVariantMap map;
    for (auto it = m_upgradeOptions.cbegin(); it != m_upgradeOptions.cend(); ++it) {
        QVariantList offers;
        for (const UpgradeOption &offer : it.value())
            offers << QVariantMap{{QStringLiteral("type"), offer.type}, {QStringLiteral("amount"), offer.amount}};
        map.insert(QString::number(it.key()), offers);
    }
    return map;
}

void UserService::setUpgradeOptions(UpgradeOffers offers)
{
    if (offers == m_upgradeOptions)
        return;
    m_upgradeOptions = std::move(offers);
    emit upgradeOptionsChanged();
}
