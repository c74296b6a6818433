#pragma once
#include <QCoroTask>
#include <QString>
#include <optional>

// Where DNS gets its answers from: DNS over HTTPS, or the system resolver where that is wanted.
class DnsResolver
{
public:
    virtual ~DnsResolver() = default;

    // An IPv4 address of host, or none. Never throws.
    virtual QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache) = 0;
};
