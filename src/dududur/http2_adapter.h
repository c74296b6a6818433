#pragma once
#include "dududur/http_adapter.h"

#include <memory>

class SecureConnectionManager;

// The connection layer that sends each request as a stream on the manager's shared HTTP/2
// connection for its host and port, and hands the answer back as soon as its headers arrived.
class Http2Adapter : public HttpAdapter
{
public:
    explicit Http2Adapter(std::shared_ptr<SecureConnectionManager> manager);

    QCoro::Task<HttpResponse> fetch(HttpRequest request) override;
    void close() override;

    const std::shared_ptr<SecureConnectionManager> &manager() const { return m_manager; }

private:
    std::shared_ptr<SecureConnectionManager> m_manager;
};
