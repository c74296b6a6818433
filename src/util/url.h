#pragma once
#include <QString>

namespace KivoUrl {
bool isRouteUrl(const QString &text);
bool isHttpUrl(const QString &text);
bool isSecureUrl(const QString &text);
// The schemes that may leave the program: links often come from the server.
bool isExternalScheme(const QString &scheme);
} // namespace KivoUrl
