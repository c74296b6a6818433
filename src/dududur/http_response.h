#pragma once
#include "dududur/http_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <memory>
#include <optional>

// The body of an answer as it arrives. Reads apply the request's receive timeout and its
// cancel token and throw NetworkError on a failure; destroying the stream abandons the rest.
class HttpBodyStream
{
public:
    virtual ~HttpBodyStream() = default;

    // The next piece of the body, or none once the body is complete.
    virtual QCoro::Task<std::optional<QByteArray>> read() = 0;
    // The announced length (Content-Length), or -1 when unknown.
    virtual qint64 expectedLength() const { return -1; }

    QCoro::Task<QByteArray> readAll();

    // A stream over a body that is already in memory.
    static std::shared_ptr<HttpBodyStream> fromBytes(QByteArray bytes);
};

// An HTTP answer of any status. Failures without an answer are NetworkError instead.
struct HttpResponse
{
    int statusCode = 0;
    QByteArray reasonPhrase;
    HttpHeaders headers;
    QByteArray body;                       // the whole body, unless the request asked for a stream
    std::shared_ptr<HttpBodyStream> stream; // set when the request asked for a stream
    HttpRequest request;                    // the request as sent (absolute URL)

    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
    QByteArray header(QByteArrayView name) const { return httpHeader(headers, name); }
};
