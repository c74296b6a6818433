#pragma once
#include "platform/icmp_pinger.h"

// Windows echoes through the ICMP helper API (IcmpSendEcho2 / Icmp6SendEcho2), which needs no
// privilege; the reply is awaited on its event without blocking the interface thread.
class WindowsIcmpPinger : public IcmpPinger
{
public:
    explicit WindowsIcmpPinger(std::chrono::milliseconds timeout = kTimeout) : m_timeout(timeout) {}

    QCoro::Task<std::optional<qint64>> echo(QString host) override;

private:
    std::chrono::milliseconds m_timeout;
};
