#include "http_proxy_port.h"

#include "proxy/http_proxy.h"
#include "services/vpn_service.h"

int httpProxyPort(const VpnService &vpn)
{
    const auto *proxy = dynamic_cast<const HttpProxy *>(vpn.httpProxy());
    return proxy ? proxy->httpPort() : 0;
}
