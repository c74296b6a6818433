#pragma once
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// Where DNS gets its answers from; the system resolver until the DNS-over-HTTPS one replaces it.
class DnsResolver
{
public:
    virtual ~DnsResolver() = default;

    virtual QCoro::Task<void> init() { co_return; }
    // An IPv4 address of host, or none. Never throws.
    virtual QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache) = 0;
    virtual QCoro::Task<void> clear() { co_return; }
};
