// Feeds arbitrary bytes, as a server would send them, into the HTTP/2 client session with one
// request open. Whatever arrives, the session must fail or answer the stream, never crash.
#include "dududur/http2_connection.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();

    auto *connection = new Http2Connection(nullptr);
    HttpRequest request;
    request.url = QUrl(QStringLiteral("https://api.kivo.test/api/status"));
    std::shared_ptr<Http2Stream> stream = connection->submit(request);
    // Two pieces, so that frames split across reads are exercised too.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    connection->receive(bytes.left(bytes.size() / 2));
    connection->receive(bytes.mid(bytes.size() / 2));
    while (!stream->chunks.empty()) {
        connection->consume(*stream, stream->chunks.front().size());
        stream->chunks.pop_front();
    }
    delete connection;
    QCoreApplication::sendPostedEvents();
    return 0;
}
