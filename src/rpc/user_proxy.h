#pragma once
#include "models/device.h"
#include "models/user_plan.h"
#include "rpc/kivo_module.h"

#include <QList>
#include <QMap>
#include <QVariantMap>

// The session the back end issues on sign-in.
struct SessionGrant
{
    QString token;
    qint64 id = 0;
};

struct RegisterResult
{
    SessionGrant session;
    bool isNew = false; // a new account was created
};

// What a redeemed code gave. Both keys are optional: a code can be used up by an answer that
// carries neither, and it must still count as redeemed.
struct RedeemResult
{
    static inline const QString kDefaultMessage = QStringLiteral("獎勵兌換成功");
    QString successMsg = kDefaultMessage;
    QString uri; // where the reward can be seen; empty for nowhere
};

// One way to upgrade a held plan: the target plan type and the price in cents.
struct UpgradeOption
{
    qint64 type = 0;
    qint64 amount = 0;
    bool operator==(const UpgradeOption &) const = default;
};
// Held plan type -> the upgrades offered for it, in ascending type order.
using UpgradeOffers = QMap<qint64, QList<UpgradeOption>>;

// Module "users": device identifier, sign-in, account and the user's plans and devices.
class UserProxy : public KivoModule
{
public:
    // Purposes of send_code/confirm_code that are used before a session exists.
    static bool codeTypeNeedsSession(qint64 type) { return type != 1 && type != 2; }

    explicit UserProxy(const KivoRpcContext &context);

    QCoro::Task<QString> udid(const QString &fingerprint) const;
    // The wire method "register" (a keyword here).
    QCoro::Task<RegisterResult> registerAccount() const;
    QCoro::Task<SessionGrant> login(const QString &username, const QString &password) const;
    QCoro::Task<SessionGrant> loginByTradeNo(const QString &tradeNo) const;
    QCoro::Task<SessionGrant> resetPasswordByTradeNo(const QString &tradeNo, const QString &newPassword) const;
    QCoro::Task<SessionGrant> resetPasswordByEmail(const QString &email, const QString &newPassword) const;
    QCoro::Task<void> sendCode(const QString &email, qint64 type) const;
    QCoro::Task<void> confirmCode(const QString &email, const QString &code, qint64 type) const;
    // password: the current one, only when the account has one.
    QCoro::Task<SessionGrant> changePassword(const QString &newPassword, const std::optional<QString> &password) const;
    QCoro::Task<void> bindInviter(const QString &inviterCode) const;
    QCoro::Task<RedeemResult> redeemCode(const QString &redeemCode) const;
    // username, email, inviteCode, inviterCode, passwordSet, level: for UserService.update.
    QCoro::Task<QVariantMap> info() const;
    QCoro::Task<QList<UserPlan>> plans() const;
    QCoro::Task<UpgradeOffers> upgrade() const;
    QCoro::Task<QList<Device>> devices(std::optional<bool> forceRefresh = std::nullopt) const;
    QCoro::Task<void> deleteDevice(qint64 deviceId) const;
    QCoro::Task<void> logout() const;

    static SessionGrant sessionGrantFrom(const QJsonValue &result);
    static UpgradeOffers upgradeOffersFrom(const QJsonValue &result);
    static RedeemResult redeemResultFrom(const QJsonValue &result);
};
