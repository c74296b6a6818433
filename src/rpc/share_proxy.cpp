#include "rpc/share_proxy.h"

#include "models/json_fields.h"

using namespace JsonFields;

ShareProxy::ShareProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("share")) {}

ShareInfo ShareProxy::shareInfoFrom(const QJsonValue &result)
{
    const QJsonObject o = toObject(result, u"share info");
    return ShareInfo{
        .url = optionalString(o, u"url").value_or(QString()),
        .message = optionalString(o, u"message").value_or(QString()),
        .rules = optionalString(o, u"rules").value_or(QString()),
        .inviteUsers = optionalInt(o, u"inviteUsers", 0),
        .rewards = optionalInt(o, u"rewards", 0),
    };
}

QCoro::Task<ShareInfo> ShareProxy::info(const QString &inviteCode) const
{
    return convertResult(call(QStringLiteral("info"), {.params = JrpcParams{{QStringLiteral("invite_code"), inviteCode}}}),
                         &shareInfoFrom);
}
