#include "rpc/user_proxy.h"

#include "models/json_fields.h"

using namespace JsonFields;

namespace {
QString textFrom(const QJsonValue &result)
{
    if (!result.isString())
        throw ModelTypeError(QStringLiteral("udid: expected a text"));
    return result.toString();
}

RegisterResult registerResultFrom(const QJsonValue &result)
{
    const QJsonObject o = toObject(result, u"register");
    return RegisterResult{.session = UserProxy::sessionGrantFrom(result), .isNew = requireInt(o, u"isNew") > 0};
}

QVariantMap infoFrom(const QJsonValue &result)
{
    return toObject(result, u"info").toVariantMap();
}

QList<UserPlan> plansFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"plans"), &UserPlan::create);
}

QList<Device> devicesFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"devices"), &Device::create);
}
} // namespace

UserProxy::UserProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("users")) {}

SessionGrant UserProxy::sessionGrantFrom(const QJsonValue &result)
{
    const QJsonObject o = toObject(result, u"session");
    return SessionGrant{.token = requireString(o, u"token"), .id = requireInt(o, u"id")};
}

RedeemResult UserProxy::redeemResultFrom(const QJsonValue &result)
{
    // The code is used up once the server has answered, so any answer is a success: what it
    // carries only decorates the dialog, and a key that is missing, null or not a text takes its
    // default rather than turning the success into a failure.
    RedeemResult redeemed;
    const QJsonObject o = result.toObject();
    if (const QJsonValue message = o.value(QStringLiteral("success_msg")); message.isString())
        redeemed.successMsg = message.toString();
    if (const QJsonValue uri = o.value(QStringLiteral("uri")); uri.isString())
        redeemed.uri = uri.toString();
    return redeemed;
}

UpgradeOffers UserProxy::upgradeOffersFrom(const QJsonValue &result)
{
    const QJsonObject o = toObject(result, u"upgrade");
    const QJsonValue info = o.value(QStringLiteral("upgradeInfo"));
    UpgradeOffers offers;
    if (info.isUndefined() || info.isNull())
        return offers;
    const QJsonObject byType = toObject(info, u"upgradeInfo");
    for (auto it = byType.begin(); it != byType.end(); ++it) {
        bool ok = false;
        const qint64 type = it.key().toLongLong(&ok);
        if (!ok)
            throw ModelTypeError(QStringLiteral("upgradeInfo: key \"%1\" is not a plan type").arg(it.key()));
        offers.insert(type, mapArray(toArray(it.value(), u"upgradeInfo entry"), [](const QJsonValue &v) {
            const QJsonObject option = toObject(v, u"upgrade option");
            return UpgradeOption{.type = requireInt(option, u"type"), .amount = requireInt(option, u"amount")};
        }));
    }
    return offers;
}

QCoro::Task<QString> UserProxy::udid(const QString &fingerprint) const
{
    return convertResult(call(QStringLiteral("udid"),
                              {.params = JrpcParams{{QStringLiteral("fingerprint"), fingerprint}}, .auth = false, .noCache = true}),
                         &textFrom);
}

QCoro::Task<RegisterResult> UserProxy::registerAccount() const
{
    return convertResult(call(QStringLiteral("register"), {.noCache = true}), &registerResultFrom);
}

QCoro::Task<SessionGrant> UserProxy::login(const QString &username, const QString &password) const
{
    return convertResult(
        call(QStringLiteral("login"),
             {.params = JrpcParams{{QStringLiteral("username"), username}, {QStringLiteral("password"), password}},
              .noCache = true}),
        &sessionGrantFrom);
}

QCoro::Task<SessionGrant> UserProxy::loginByTradeNo(const QString &tradeNo) const
{
    return convertResult(
        call(QStringLiteral("login_by_trade_no"),
             {.params = JrpcParams{{QStringLiteral("trade_no"), tradeNo.trimmed()}}, .noCache = true}),
        &sessionGrantFrom);
}

QCoro::Task<SessionGrant> UserProxy::resetPasswordByTradeNo(const QString &tradeNo, const QString &newPassword) const
{
    return convertResult(
        call(QStringLiteral("reset_password_by_trade_no"),
             {.params = JrpcParams{{QStringLiteral("trade_no"), tradeNo}, {QStringLiteral("new_password"), newPassword}},
              .noCache = true}),
        &sessionGrantFrom);
}

QCoro::Task<SessionGrant> UserProxy::resetPasswordByEmail(const QString &email, const QString &newPassword) const
{
    return convertResult(
        call(QStringLiteral("reset_password_by_email"),
             {.params = JrpcParams{{QStringLiteral("email"), email}, {QStringLiteral("new_password"), newPassword}},
              .noCache = true}),
        &sessionGrantFrom);
}

QCoro::Task<void> UserProxy::sendCode(const QString &email, qint64 type) const
{
    return ignoreResult(call(QStringLiteral("send_code"),
                             {.params = JrpcParams{{QStringLiteral("email"), email}, {QStringLiteral("type"), type}},
                              .auth = codeTypeNeedsSession(type),
                              .noCache = true}));
}

QCoro::Task<void> UserProxy::confirmCode(const QString &email, const QString &code, qint64 type) const
{
    return ignoreResult(call(QStringLiteral("confirm_code"),
                             {.params = JrpcParams{{QStringLiteral("email"), email},
                                                   {QStringLiteral("code"), code},
                                                   {QStringLiteral("type"), type}},
                              .auth = codeTypeNeedsSession(type),
                              .noCache = true}));
}

QCoro::Task<SessionGrant> UserProxy::changePassword(const QString &newPassword, const std::optional<QString> &password) const
{
    JrpcParams params{{QStringLiteral("new_password"), newPassword}};
    if (password)
        params.append({QStringLiteral("password"), *password});
    return convertResult(call(QStringLiteral("change_password"), {.params = params, .noCache = true}), &sessionGrantFrom);
}

QCoro::Task<void> UserProxy::bindInviter(const QString &inviterCode) const
{
    return ignoreResult(call(QStringLiteral("bind_inviter"),
                             {.params = JrpcParams{{QStringLiteral("inviter_code"), inviterCode}}, .noCache = true}));
}

QCoro::Task<RedeemResult> UserProxy::redeemCode(const QString &redeemCode) const
{
    return convertResult(call(QStringLiteral("redeem_code"), {.params = JrpcParams{{QStringLiteral("redeem_code"), redeemCode}},
                                                             .ver = QStringLiteral("v2"),
                                                             .noCache = true}),
                         &redeemResultFrom);
}

QCoro::Task<QVariantMap> UserProxy::info() const
{
    return convertResult(call(QStringLiteral("info"), {.noCache = true}), &infoFrom);
}

QCoro::Task<QList<UserPlan>> UserProxy::plans() const
{
    return convertResult(call(QStringLiteral("plans"), {.ver = QStringLiteral("v2"), .forceRefresh = true}), &plansFrom);
}

QCoro::Task<UpgradeOffers> UserProxy::upgrade() const
{
    return convertResult(call(QStringLiteral("upgrade"), {.ver = QStringLiteral("v2"), .forceRefresh = true}),
                         &upgradeOffersFrom);
}

QCoro::Task<QList<Device>> UserProxy::devices(std::optional<bool> forceRefresh) const
{
    return convertResult(call(QStringLiteral("devices"), {.forceRefresh = forceRefresh}), &devicesFrom);
}

QCoro::Task<void> UserProxy::deleteDevice(qint64 deviceId) const
{
    return ignoreResult(
        call(QStringLiteral("delete_device"), {.params = JrpcParams{{QStringLiteral("device_id"), deviceId}}, .noCache = true}));
}

QCoro::Task<void> UserProxy::logout() const
{
    return ignoreResult(call(QStringLiteral("logout"), {.noCache = true}));
}
