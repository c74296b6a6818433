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
} // namespace

QCoro::Task<void> disconnectWhenSettled(VpnService &service, std::chrono::milliseconds limit)
{
    QPointer<VpnService> vpn(&service);
    const QDeadlineTimer deadline(limit);
    while (vpn && settling(*vpn) && !deadline.hasExpired())
        co_await qCoro(vpn.data(), &VpnService::stateChanged, std::chrono::milliseconds(deadline.remainingTime()));
    if (vpn && !vpn->isStopped())
        co_await vpn->disconnect();
}
