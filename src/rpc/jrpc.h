#pragma once
#include "dududur/http_cancel_token.h"
#include "dududur/http_request.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <QVariant>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HttpClient;

// A method's parameters, sent as form fields in this order.
using JrpcParams = QList<QPair<QString, QVariant>>;

// Everything one remote call is made of.
struct JrpcCall
{
    QString module;
    QString method;
    std::optional<JrpcParams> params; // none: no body and no content type
    std::shared_ptr<HttpCancelToken> cancelToken;
    std::optional<bool> forceRefresh;
    std::optional<std::chrono::milliseconds> maxAge;
    std::optional<bool> noCache;
    QUrlQuery queryParameters;
    HttpTimeout recvTimeout;
    HttpTimeout sendTimeout;
    QString version;
};

// The single place that sends remote calls: POST "/api/<version>/<module>/<method>" on the
// working client, parameters as a form body, the answer's `result` as the call's result.
class Jrpc
{
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;

    // client: called for every call, so a replaced working client is picked up at once.
    explicit Jrpc(ClientSource client);

    // The `result` member; undefined when the answer has none. Throws JrpcError for an answered
    // failure, NetworkError (unchanged) when there was no answer.
    QCoro::Task<QJsonValue> call(JrpcCall call) const;

    static QString path(const QString &version, const QString &module, const QString &method);
    // Exactly the given cache options under their names; none when none is given.
    static std::optional<QVariantMap> cacheOptions(std::optional<bool> noCache,
                                                   std::optional<std::chrono::milliseconds> maxAge,
                                                   std::optional<bool> forceRefresh);
    static QByteArray formBody(const JrpcParams &params);
    // The debug line of a call, with secret parameter values masked.
    static QString logLine(const QString &path, const std::optional<JrpcParams> &params,
                           const std::optional<QVariantMap> &cacheOptions);
    // The call's result from an HTTP answer of any status; throws JrpcError on failure.
    static QJsonValue decodeAnswer(int statusCode, const QByteArray &body);

private:
    ClientSource m_client;
};
