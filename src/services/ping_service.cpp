#include "services/ping_service.h"

#include "util/monotonic_clock.h"
#include "util/net.h"

PingService::PingService(Clock clock, QObject *parent)
    : QObject(parent), m_clock(clock ? std::move(clock) : Clock(steadyClock()))
{
}

void PingService::setSourceAddress(const QString &address)
{
    if (address == m_sourceAddress)
        return;
    m_sourceAddress = address;
    emit sourceAddressChanged();
}

QString PingService::_makeKey(const QString &address, int port)
{
    return address + u':' + QString::number(port);
}

qint64 PingService::durationSeconds(const PingResult &result) const
{
    return (m_clock() - result.storedAt) / 1000;
}

QCoro::Task<int> PingService::ping(QString address, quint16 port)
{
    const QString key = _makeKey(address, port);
    const auto kept = m_results.constFind(key);
    if (kept != m_results.constEnd() && durationSeconds(*kept) < kReuseSeconds)
        co_return kept->delay;
    int delay = co_await Net::ping(address, port, std::chrono::milliseconds(kTimeoutMs), m_sourceAddress);
    // 0 means "no value" on screen.
    if (delay == 0)
        delay = 1;
    m_results.insert(key, {delay, m_clock()});
    co_return delay;
}

int PingService::get(const QString &address, int port) const
{
    const auto kept = m_results.constFind(_makeKey(address, port));
    if (kept == m_results.constEnd() || durationSeconds(*kept) >= kKeepSeconds)
        return 0;
    return kept->delay;
}
