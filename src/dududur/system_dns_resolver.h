#pragma once
#include "dududur/dns_resolver.h"

// The operating system's resolver (QHostInfo); answers the first IPv4 address.
class SystemDnsResolver : public DnsResolver
{
public:
    QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache) override;
};
