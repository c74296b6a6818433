#pragma once
#include <QLoggingCategory>

// Loggers of the in-process proxy, SOCKS5 client and PAC servers.
Q_DECLARE_LOGGING_CATEGORY(lcProxyServer)
// One line per chunk relayed: off unless asked for ("proxy_server.trace.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcProxyTrace)
Q_DECLARE_LOGGING_CATEGORY(lcSocksSocket)
Q_DECLARE_LOGGING_CATEGORY(lcPacServer)
