#include "dududur/http_response.h"

namespace {
class BytesBodyStream : public HttpBodyStream
{
public:
    explicit BytesBodyStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    QCoro::Task<std::optional<QByteArray>> read() override
    {
        if (m_done)
            co_return std::nullopt;
        m_done = true;
        co_return std::move(m_bytes);
    }
    qint64 expectedLength() const override { return m_done ? 0 : m_bytes.size(); }

private:
    QByteArray m_bytes;
    bool m_done = false;
};
} // namespace

QCoro::Task<QByteArray> HttpBodyStream::readAll()
{
    QByteArray all;
    while (auto piece = co_await read())
        all.append(*piece);
    co_return all;
}

std::shared_ptr<HttpBodyStream> HttpBodyStream::fromBytes(QByteArray bytes)
{
    return std::make_shared<BytesBodyStream>(std::move(bytes));
}
