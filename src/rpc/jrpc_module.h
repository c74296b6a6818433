#pragma once
#include "rpc/jrpc.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <optional>
#include <type_traits>

// The named options of one call; the defaults are those of most methods.
struct JrpcCallOptions
{
    std::optional<JrpcParams> params; // none: no body
    bool auth = true;                 // send the session
    std::optional<QString> ver;       // default: the module's version, else "v1"
    std::optional<bool> noCache;
    std::optional<std::chrono::milliseconds> maxAge;
    std::optional<bool> forceRefresh;
    std::shared_ptr<HttpCancelToken> cancelToken;
    HttpTimeout sendTimeout;
    HttpTimeout recvTimeout;
};

// Base of every remote module: a module name and a default version.
class JrpcModule
{
public:
    JrpcModule(const Jrpc &jrpc, QString module, std::optional<QString> version);
    virtual ~JrpcModule() = default;

    const QString &module() const { return m_module; }
    const std::optional<QString> &version() const { return m_version; }

    // The answer's `result`; undefined when it has none. The module is read only when the call
    // starts, so a call not awaited may outlive its module object (not the Jrpc).
    QCoro::Task<QJsonValue> call(const QString &method, JrpcCallOptions options = JrpcCallOptions()) const;

    // The path version segment a call uses.
    QString versionFor(const std::optional<QString> &ver) const;

protected:
    virtual QUrlQuery queryParams(bool auth) const = 0;

private:
    const Jrpc &m_jrpc;
    QString m_module;
    std::optional<QString> m_version;
};

// The converted result of a pending call. Modules build their typed calls from these rather
// than awaiting inside each method, so that no module state is touched after the call started.
template <class Convert>
auto convertResult(QCoro::Task<QJsonValue> pending, Convert convert)
    -> QCoro::Task<std::invoke_result_t<Convert, const QJsonValue &>>
{
    const QJsonValue result = co_await std::move(pending);
    co_return convert(result);
}

// For methods whose result is ignored: only success or failure counts.
inline QCoro::Task<void> ignoreResult(QCoro::Task<QJsonValue> pending)
{
    co_await std::move(pending);
}
