#pragma once
#include <QLoggingCategory>

// Loggers of the in-process proxy, SOCKS5 client and PAC servers.
Q_DECLARE_LOGGING_CATEGORY(lcProxyServer)
Q_DECLARE_LOGGING_CATEGORY(lcSocksSocket)
Q_DECLARE_LOGGING_CATEGORY(lcPacServer)
