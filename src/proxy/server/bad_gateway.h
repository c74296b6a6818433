#pragma once
#include "proxy/server/proxy_request.h"

#include <QByteArray>

// What a local client hears when its request could not be carried through the node, instead of
// a connection closed without a word: "502 Bad Gateway", with a short page for a plain request
// (none for HEAD) and the status line alone for CONNECT. Empty for a SOCKS5 client, whose
// protocol has no such answer: it is dropped.
QByteArray badGatewayReply(RequestKind kind, bool headRequest);
