#include "dududur/http_interceptor.h"

QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onRequest(HttpRequest &)
{
    co_return std::nullopt;
}

QCoro::Task<void> HttpInterceptor::onResponse(HttpResponse &)
{
    co_return;
}

QCoro::Task<std::optional<HttpResponse>> HttpInterceptor::onError(const HttpRequest &, const NetworkError &)
{
    co_return std::nullopt;
}
