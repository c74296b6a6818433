#pragma once
#include "dududur/dns_resolver.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

// The transport's resolver: every lookup goes to a replaceable DnsResolver.
class DNS
{
public:
    DNS();
    static DNS &instance();

    void setResolver(std::shared_ptr<DnsResolver> resolver) { m_resolver = std::move(resolver); }
    const std::shared_ptr<DnsResolver> &resolver() const { return m_resolver; }

    QCoro::Task<void> init();
    QCoro::Task<std::optional<QString>> lookupAsync(QString host, bool cache = true);
    // Looks every host up in parallel and waits for all.
    QCoro::Task<void> prefetch(QStringList hosts);
    QCoro::Task<void> clear();

private:
    std::shared_ptr<DnsResolver> m_resolver;
};
