#pragma once
#include "dududur/http_response.h"

#include <QCoroTask>

// The connection layer of an HttpClient. It receives the complete request (absolute URL,
// headers, body, the three timeouts, the cancel token and the proxy) and resolves as soon as the
// status line and headers have arrived, with the body as a stream (HttpResponse::stream set,
// HttpResponse::request left to the client). Any failure before an HTTP answer throws
// NetworkError; an answer of any status is returned. The stream's reads apply the receive
// timeout and the cancel token. Many requests may run at once on one layer.
class HttpAdapter
{
public:
    virtual ~HttpAdapter() = default;

    virtual QCoro::Task<HttpResponse> fetch(HttpRequest request) = 0;
    // Releases idle connections; requests still running finish normally.
    virtual void close() {}
};
