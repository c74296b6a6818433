// A complete request header as a local program may send it, through the rewrite for the
// origin: one blank line, at the end; "Connection: close" present; an absolute target turned
// into a path.
#include "proxy/server/http_header.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The header buffer hands over everything up to the first blank line, which it includes.
    QByteArray header(reinterpret_cast<const char *>(data), qsizetype(qMin<size_t>(size, HeaderBuffer::kMaxHeaderSize - 4)));
    header.append("\r\n\r\n");
    header.truncate(header.indexOf("\r\n\r\n") + 4);

    const QByteArray rewritten = rewriteHttpHeader(header);
    if (!rewritten.endsWith("\r\n\r\n") || rewritten.indexOf("\r\n\r\n") != rewritten.size() - 4 ||
        !rewritten.contains("Connection: close"))
        std::abort();
    // "METHOD scheme://host/..." must leave as "METHOD /...", unless the request line itself
    // spells "connection", which the header rewrite changes too.
    static const QByteArray whitespace(" \t\n\v\f\r");
    const auto wordEnd = [&](qsizetype from) {
        while (from < header.size() && !whitespace.contains(header.at(from)))
            ++from;
        return from;
    };
    const qsizetype methodEnd = wordEnd(0);
    const qsizetype targetEnd = wordEnd(methodEnd + 1);
    const QByteArray target = header.mid(methodEnd + 1, targetEnd - methodEnd - 1);
    if (methodEnd > 0 && header.at(methodEnd) == ' ' && !target.isEmpty() && target.contains("://") &&
        !header.left(targetEnd).toLower().contains("connection") && rewritten.at(methodEnd + 1) != '/')
        std::abort();
    return 0;
}
