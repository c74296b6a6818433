#include "rpc/system_proxy.h"

#include "models/json_fields.h"

using namespace JsonFields;

namespace {
QVariantMap configFrom(const QJsonValue &result)
{
    return toObject(result, u"config").toVariantMap();
}

QVariantMap supportFrom(const QJsonValue &result)
{
    return toObject(result, u"support").toVariantMap();
}

QList<Website> websitesFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"websites"), &Website::fromJson);
}

QList<HelpInfo> helpsFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"helps"), &HelpInfo::fromJson);
}
} // namespace

SystemProxy::SystemProxy(const KivoRpcContext &context) : KivoModule(context, QStringLiteral("system")) {}

std::optional<QVariantMap> SystemProxy::releaseFrom(const QJsonValue &result)
{
    if (result.isUndefined() || result.isNull())
        return std::nullopt;
    return toObject(result, u"check_version").toVariantMap();
}

QVariantList SystemProxy::bannersFrom(const QJsonValue &result)
{
    return mapArray(toArray(result, u"ads"), [](const QJsonValue &v) { return QVariant(toObject(v, u"banner").toVariantMap()); });
}

QCoro::Task<QVariantMap> SystemProxy::config() const
{
    return convertResult(call(QStringLiteral("config"), {.maxAge = kConfigMaxAge}), &configFrom);
}

QCoro::Task<QVariantMap> SystemProxy::support() const
{
    return convertResult(call(QStringLiteral("support"), {.maxAge = kConfigMaxAge}), &supportFrom);
}

QCoro::Task<void> SystemProxy::probe(qint64 test, std::shared_ptr<HttpCancelToken> cancelToken) const
{
    return ignoreResult(call(QStringLiteral("support"), {.params = JrpcParams{{QStringLiteral("test"), test}},
                                                         .noCache = true,
                                                         .forceRefresh = true,
                                                         .cancelToken = std::move(cancelToken),
                                                         .sendTimeout = kProbeTimeout,
                                                         .recvTimeout = kProbeTimeout}));
}

QCoro::Task<std::optional<QVariantMap>> SystemProxy::checkVersion() const
{
    return convertResult(call(QStringLiteral("check_version"), {.noCache = true}), &releaseFrom);
}

QCoro::Task<QVariantList> SystemProxy::ads() const
{
    return convertResult(call(QStringLiteral("ads"), {.params = JrpcParams{}, .forceRefresh = true}), &bannersFrom);
}

QCoro::Task<QList<Website>> SystemProxy::websites() const
{
    return convertResult(call(QStringLiteral("websites"), {.params = JrpcParams{}, .forceRefresh = false}), &websitesFrom);
}

QCoro::Task<QList<HelpInfo>> SystemProxy::helps() const
{
    return convertResult(call(QStringLiteral("helps")), &helpsFrom);
}
