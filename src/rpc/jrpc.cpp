#include "rpc/jrpc.h"

#include "dududur/http_client.h"
#include "models/json_fields.h"
#include "rpc/cache.h"
#include "rpc/jrpc_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <QStringList>

Q_LOGGING_CATEGORY(lcJrpc, "jrpc")

namespace {
// Values that sign a user in or prove ownership of the account never reach the log.
const QSet<QString> kSecretParams{QStringLiteral("password"), QStringLiteral("new_password"),
                                  QStringLiteral("trade_no"), QStringLiteral("code"), QStringLiteral("redeem_code")};
const QString kMask = QStringLiteral("******");

QString formValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toString();
}

QString describeMap(const QStringList &entries)
{
    return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}
} // namespace

Jrpc::Jrpc(ClientSource client) : m_client(std::move(client)) {}

QString Jrpc::path(const QString &version, const QString &module, const QString &method)
{
    return QStringLiteral("/api/%1/%2/%3").arg(version, module, method);
}

std::optional<QVariantMap> Jrpc::cacheOptions(std::optional<bool> noCache, std::optional<std::chrono::milliseconds> maxAge,
                                              std::optional<bool> forceRefresh)
{
    if (!noCache && !maxAge && !forceRefresh)
        return std::nullopt;
    QVariantMap options;
    if (noCache)
        options.insert(QString::fromLatin1(JrpcCacheInterceptor::kNoCache), *noCache);
    if (maxAge)
        options.insert(QString::fromLatin1(JrpcCacheInterceptor::kMaxAge), qint64(maxAge->count()));
    if (forceRefresh)
        options.insert(QString::fromLatin1(JrpcCacheInterceptor::kForceRefresh), *forceRefresh);
    return options;
}

QByteArray Jrpc::formBody(const JrpcParams &params)
{
    // Everything but the unreserved characters is escaped, so "+", "&" and "=" inside a value
    // reach the server as themselves. An empty map still gives a (non-null) empty body.
    QByteArray body("");
    for (const auto &[name, value] : params) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(formValue(value));
    }
    return body;
}

QString Jrpc::logLine(const QString &path, const std::optional<JrpcParams> &params,
                      const std::optional<QVariantMap> &cacheOptions)
{
    QString paramsText = QStringLiteral("null");
    if (params) {
        QStringList entries;
        for (const auto &[name, value] : *params)
            entries << name + QStringLiteral(": ") + (kSecretParams.contains(name) ? kMask : formValue(value));
        paramsText = describeMap(entries);
    }
    QString extraText = QStringLiteral("null");
    if (cacheOptions) {
        QStringList entries;
        for (auto it = cacheOptions->begin(); it != cacheOptions->end(); ++it)
            entries << it.key() + QStringLiteral(": ") + formValue(it.value());
        extraText = describeMap(entries);
    }
    return QStringLiteral("[JRPC] call %1. params=%2 extra=%3").arg(path, paramsText, extraText);
}

QJsonValue Jrpc::decodeAnswer(int statusCode, const QByteArray &body)
{
    const int status = statusCode == 0 ? 500 : statusCode;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject answer = doc.object();
    if (status >= 200 && status < 300) {
        // A success status with something other than a JSON object (a portal page, a truncated
        // body) is not an answer of the back end.
        if (!doc.isObject())
            throw JrpcError(-status);
        return answer.value(QStringLiteral("result"));
    }
    const QJsonValue error = answer.value(QStringLiteral("error"));
    if (error.isObject()) {
        const QJsonObject e = error.toObject();
        const std::optional<qint64> code = JsonFields::toInt(e.value(QStringLiteral("code")));
        const QJsonValue message = e.value(QStringLiteral("message"));
        if (code && (message.isString() || message.isNull() || message.isUndefined())) {
            const std::optional<QString> text = message.isString() ? std::optional(message.toString()) : std::nullopt;
            qCCritical(lcJrpc).noquote() << "[JRPC] call error. reason=" + text.value_or(QStringLiteral("null"));
            throw JrpcError(*code, text);
        }
    }
    throw JrpcError(-status);
}

QCoro::Task<QJsonValue> Jrpc::call(JrpcCall call) const
{
    const QString callPath = path(call.version, call.module, call.method);
    const std::optional<QVariantMap> cache = cacheOptions(call.noCache, call.maxAge, call.forceRefresh);
    qCDebug(lcJrpc).noquote() << logLine(callPath, call.params, cache);

    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(callPath);
    request.query = call.queryParameters;
    if (call.params) {
        request.body = formBody(*call.params);
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    }
    if (cache)
        request.extra = *cache;
    request.sendTimeout = call.sendTimeout;
    request.receiveTimeout = call.recvTimeout;
    request.cancelToken = call.cancelToken;

    const std::shared_ptr<HttpClient> client = m_client();
    const HttpResponse response = co_await client->fetch(std::move(request));
    co_return decodeAnswer(response.statusCode, response.body);
}
