#include "dududur/secure_dio.h"

#include "dududur/connection_manager.h"
#include "dududur/dns.h"
#include "dududur/http2_adapter.h"
#include "dududur/http_client.h"

HttpClient &secureDio(HttpClient &client, const QUrl &secureUri)
{
    return secureDio(client, secureUri, DNS::instance());
}

HttpClient &secureDio(HttpClient &client, const QUrl &secureUri, DNS &dns)
{
    // Deleted from the event loop: the last owner may let go inside a connection's signal.
    std::shared_ptr<SecureConnectionManager> manager(new SecureConnectionManager(dns),
                                                     [](SecureConnectionManager *m) { m->deleteLater(); });
    manager->setOnClientCreate([secureUri](const QUrl &, ConnectionSettings &settings) {
        if (!secureUri.isEmpty())
            settings.secureUri = secureUri;
    });
    client.setAdapter(std::make_shared<Http2Adapter>(std::move(manager)));
    return client;
}
