#include "proxy/server/server_log.h"

Q_LOGGING_CATEGORY(lcProxyServer, "proxy_server")
Q_LOGGING_CATEGORY(lcProxyTrace, "proxy_server.trace", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSocksSocket, "socks_socket")
Q_LOGGING_CATEGORY(lcPacServer, "pac_server")
