#include "rpc/share_proxy.h"

#include "models/json_fields.h"

namespace {
QVariantMap shareInfoFrom(const QJsonValue &result)
{
    return JsonFields::toObject(result, u"share info").toVariantMap();
}
} // namespace

ShareProxy::ShareProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("share")) {}

QCoro::Task<QVariantMap> ShareProxy::info(const QString &inviteCode) const
{
    return convertResult(call(QStringLiteral("info"), {.params = JrpcParams{{QStringLiteral("invite_code"), inviteCode}}}),
                         &shareInfoFrom);
}
