#pragma once
#include "dududur/http_adapter.h"

#include <memory>

class QNetworkAccessManager;

// The plain HTTP/1.1 connection layer over QNetworkAccessManager.
class QnamAdapter : public HttpAdapter
{
public:
    QnamAdapter();
    ~QnamAdapter() override;

    QCoro::Task<HttpResponse> fetch(HttpRequest request) override;
    void close() override;

private:
    // Shared with the body streams, so that a body can be read after the client is gone.
    std::shared_ptr<QNetworkAccessManager> m_manager;
};
