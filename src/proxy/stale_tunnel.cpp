#include "proxy/stale_tunnel.h"

#include "platform/system_tools.h"
#include "proxy/proxy_log.h"
#include "proxy/route_ledger.h"
#include "proxy/stray_helpers.h"

QCoro::Task<int> resetStaleTunnel(SystemTools &tools, RouteLedger &ledger, std::function<bool()> connectionUp)
{
    co_await endStrayHelpers(tools, connectionUp);
    int deleted = 0;
    // The routes of the dead run only: a connection started meanwhile records its own.
    const QList<Route> stale = ledger.routes();
    for (const Route &route : stale) {
        if (connectionUp())
            break;
        // A route that is gone already (a restart of the computer) needs nothing more either.
        if (co_await tools.deleteRoute(route.destination, route.gateway) == 0)
            ++deleted;
        ledger.forget(route);
    }
    if (deleted > 0)
        qCInfo(lcProxy).noquote() << "deleted routes left by an earlier run:" << deleted;
    co_return deleted;
}
