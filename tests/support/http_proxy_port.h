#pragma once

class VpnService;

// The local HTTP proxy port of the service's system-proxy mode (0 when it has none). Kept
// apart because the proxy headers and the transport headers cannot meet in one file.
int httpProxyPort(const VpnService &vpn);
