#include "services/vpn_shutdown.h"

#include "services/vpn_service.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QPointer>

namespace {
bool settling(const VpnService &vpn)
{
    return vpn.state() == ProxyState::connecting || vpn.state() == ProxyState::disconnecting;
}

// Waits while a connect or disconnect is under way, until the deadline.
QCoro::Task<void> settle(QPointer<VpnService> vpn, QDeadlineTimer deadline)
{
    while (vpn && settling(*vpn) && !deadline.hasExpired())
        co_await qCoro(vpn.data(), &VpnService::stateChanged, std::chrono::milliseconds(deadline.remainingTime()));
}
} // namespace

QCoro::Task<void> disconnectWhenSettled(VpnService &service, std::chrono::milliseconds limit)
{
    const QPointer<VpnService> vpn(&service);
    co_await settle(vpn, QDeadlineTimer(limit));
    if (!vpn || vpn->isStopped())
        co_return;
    co_await vpn->disconnect();
    // The mode reports the end of its disconnect after the step that made it.
    co_await settle(vpn, QDeadlineTimer(limit));
}
