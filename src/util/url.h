#pragma once
#include <QString>

namespace KivoUrl {
bool isRouteUrl(const QString &text);
bool isHttpUrl(const QString &text);
bool isSecureUrl(const QString &text);
// The schemes that may leave the program: links often come from the server.
bool isExternalScheme(const QString &scheme);
// A mail link to address: the address is the link's path, percent-encoded, so that a "?" or "&"
// in an address from the server cannot add mail headers.
QString mailtoUrl(const QString &address);
} // namespace KivoUrl
