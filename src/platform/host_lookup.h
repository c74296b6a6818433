#pragma once
#include <QCoroTask>
#include <QStringList>

// The IPv4 addresses of a host by the system's resolver, in its order; an IPv4 literal is its
// own answer. Empty when there is none (unknown name, IPv6 only, empty text); never throws.
QCoro::Task<QStringList> lookupIpv4(QString host);
