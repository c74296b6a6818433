#include "rpc/jrpc_module.h"

JrpcModule::JrpcModule(const Jrpc &jrpc, QString module, std::optional<QString> version)
    : m_jrpc(jrpc), m_module(std::move(module)), m_version(std::move(version))
{
}

QString JrpcModule::versionFor(const std::optional<QString> &ver) const
{
    return ver.value_or(m_version.value_or(QStringLiteral("v1")));
}

// Not a coroutine: the module is read only here, so a call may outlive its module object.
QCoro::Task<QJsonValue> JrpcModule::call(const QString &method, JrpcCallOptions options) const
{
    return m_jrpc.call(JrpcCall{
        .module = m_module,
        .method = method,
        .params = std::move(options.params),
        .cancelToken = std::move(options.cancelToken),
        .forceRefresh = options.forceRefresh,
        .maxAge = options.maxAge,
        .noCache = options.noCache,
        .queryParameters = queryParams(options.auth),
        .recvTimeout = options.recvTimeout,
        .sendTimeout = options.sendTimeout,
        .version = versionFor(options.ver),
    });
}
