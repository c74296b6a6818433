#pragma once
#include "dududur/http_response.h"
#include "util/network_error.h"

#include <QCoroTask>
#include <optional>

// A hook around the requests of one HttpClient. The client runs the interceptors in the order
// they were added: every onRequest before sending, every onResponse on an answer, every onError
// on a failure without an answer.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;

    // May change the request. Returning a response answers the request without sending it;
    // later onRequest hooks and all onResponse hooks are then skipped.
    virtual QCoro::Task<std::optional<HttpResponse>> onRequest(HttpRequest &request);
    // May change the answer before the caller sees it.
    virtual QCoro::Task<void> onResponse(HttpResponse &response);
    // Returning a response turns the failure into that answer (later hooks are skipped);
    // none passes the failure on.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest &request, const NetworkError &error);
};
