#pragma once
#include <QString>

// Runs a served PAC script the way a browser does (its helper functions stubbed as far as a
// PAC script may use them) and returns what FindProxyForURL answers for host, or the
// script's error.
QString findProxyForHost(const QString &script, const QString &host);
