#pragma once
#include "dududur/http_cancel_token.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>

// Header lines in wire order; a header with several values appears several times.
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// No value, or zero, means no limit.
using HttpTimeout = std::optional<std::chrono::milliseconds>;

// Case-insensitive lookup of the first value of a header; empty when absent.
QByteArray httpHeader(const HttpHeaders &headers, QByteArrayView name);

// One request. Note for coroutine callers: g++ 12 destroys a brace-initialised aggregate argument
// ({} or {.field = ...}) twice when the call stands inside a co_await expression; default
// arguments use HttpRequest() and callers build requests in a named local first.
// Callers fill what they need; HttpClient completes the rest from its options
// (base URL, timeouts, proxy) before the interceptors and the connection layer see it.
struct HttpRequest
{
    QByteArray method = "GET";
    // A path relative to the client's base URL, or an absolute URL. After HttpClient prepared
    // the request it is absolute and carries the query below.
    QUrl url;
    QUrlQuery query;
    HttpHeaders headers;
    QByteArray body; // null = no body

    HttpTimeout connectTimeout; // until the connection is established
    HttpTimeout sendTimeout;    // while the request body is being sent
    HttpTimeout receiveTimeout; // until the answer begins, then between two pieces of the body

    std::shared_ptr<HttpCancelToken> cancelToken; // null = not cancellable
    // Data for interceptors (for example the response cache's options); never sent.
    QVariantMap extra;
    // true: the response carries an open body stream instead of the read body.
    bool streamBody = false;
    // Set by HttpClient from its options; the connection layer honours it.
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    // Redirects followed at most (the connection layer's default when none); one more fails.
    std::optional<int> maxRedirects;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(QByteArrayView name) const { return httpHeader(headers, name); }
};
