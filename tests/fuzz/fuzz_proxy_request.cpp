// Whatever a local program sends first: the protocol choice, the target parsers and the
// header collection and rewrite must neither crash nor grow without bound.
#include "proxy/server/http_header.h"
#include "proxy/server/proxy_request.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is split into reads.
    const size_t piece = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    requestKind(input);
    connectTarget(input);
    if (const std::optional<ProxyTarget> target = httpTarget(input); target && target->host.isEmpty())
        std::abort();

    HeaderBuffer buffer;
    HeaderBuffer::Status status = HeaderBuffer::Status::incomplete;
    for (qsizetype at = 0; at < input.size() && status == HeaderBuffer::Status::incomplete; at += qsizetype(piece))
        status = buffer.append(input.mid(at, qsizetype(piece)));
    if (status != HeaderBuffer::Status::complete)
        return 0;
    const QByteArray header = buffer.header();
    if (header.size() > HeaderBuffer::kMaxHeaderSize || !header.endsWith("\r\n\r\n"))
        std::abort();
    const QByteArray rewritten = rewriteHttpHeader(header);
    if (!rewritten.contains("Connection: close") || !rewritten.endsWith("\r\n\r\n"))
        std::abort();
    return 0;
}
