// The Windows-shaped tool listings as the shell hands them over (local 8-bit text of any bytes):
// "netstat", "route print", "ipconfig", "tasklist" and "sysproxy query". Every reader answers;
// a listening port is also a busy one, a gateway found is one of the table's rows (and never
// our tunnel's when that is skipped), and the query's lines hold no line ends.
#include "platform/tool_output.h"
#include "proxy/system_proxy_recovery.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
// Our tunnel's gateway, which the modes skip when they look for the real default route.
const QString kTunnelGateway = QStringLiteral("10.1.87.1");

// The look-ups as the modes chain them: the interface of the gateway found, the host routes to
// that gateway. Whatever they answer comes from the rows the table reader accepts.
void readRoutes(const QString &listing)
{
    const QList<ToolOutput::RouteRow> rows = ToolOutput::routeRows(listing);
    const auto isGatewayOfRow = [&rows](const QString &gateway) {
        return std::any_of(rows.begin(), rows.end(), [&](const ToolOutput::RouteRow &row) { return row.gateway == gateway; });
    };
    if (const std::optional<QString> gateway = ToolOutput::defaultGateway(listing, kTunnelGateway)) {
        if (*gateway == kTunnelGateway || !isGatewayOfRow(*gateway))
            std::abort();
        (void)ToolOutput::defaultRouteInterface(listing, *gateway);
        (void)ToolOutput::hostRouteGateways(listing, *gateway);
    }
    if (const std::optional<QString> best = ToolOutput::bestDefaultGateway(listing); best && !isGatewayOfRow(*best))
        std::abort();
}

void checkSysproxyQuery(const QString &output)
{
    const ToolOutput::SysproxyStatus status = ToolOutput::parseSysproxyQuery(output);
    for (const QString &line : status.lines) {
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(u'\0')))
            std::abort();
    }
    (void)status.server();
    (void)status.bypass();
    (void)status.pacAddress();
    (void)pointsAtLocalProxy(status);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes are the port asked about.
    const int port = data[0] << 8 | data[1];
    const QString text = QString::fromLocal8Bit(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    if (!ToolOutput::listenerPids(text, port).isEmpty() && !ToolOutput::mentionsPort(text, port))
        std::abort();
    readRoutes(text);
    (void)ToolOutput::listsAdapter(text, QStringLiteral("Wintun Userspace Tunnel"));
    (void)ToolOutput::listsImage(text, QStringLiteral("kivo.exe"));
    checkSysproxyQuery(text);
    return 0;
}
