#pragma once
#include <QHostAddress>
#include <QList>
#include <QString>

// This computer's IPv4 address on the local network, the one other devices would use: private
// ranges first, then any other global address. Empty when there is none.
QString lanAddress();

// The choice among given interface addresses (loopback, link-local and IPv6 ones are skipped).
QString pickLanAddress(const QList<QHostAddress> &addresses);
