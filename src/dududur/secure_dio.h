#pragma once
#include <QUrl>

class DNS;
class HttpClient;

// Gives the client the secure transport: HTTP/2 over TLS to the address DNS gives, presenting
// the server name of secureUri and accepting the certificate pinned in its path. An empty
// secureUri leaves ordinary verification only. Returns the same client.
HttpClient &secureDio(HttpClient &client, const QUrl &secureUri);
HttpClient &secureDio(HttpClient &client, const QUrl &secureUri, DNS &dns);
