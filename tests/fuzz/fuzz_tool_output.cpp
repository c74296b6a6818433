// The Windows-shaped tool listings as the shell hands them over (local 8-bit text of any bytes):
// "netstat", "route print", "ipconfig", "tasklist" and "sysproxy query". Every reader answers;
// a listening port is also a busy one, and the query's lines hold no line ends.
#include "platform/tool_output.h"
#include "proxy/system_proxy_recovery.h"

#include <cstdint>
#include <cstdlib>

namespace {
// The interface look-up takes its gateway from the gateway look-up, as the modes do.
void readDefaultRoute(const QString &listing)
{
    if (const std::optional<QString> gateway = ToolOutput::defaultGateway(listing))
        (void)ToolOutput::defaultRouteInterface(listing, *gateway);
}

void checkSysproxyQuery(const QString &output)
{
    const ToolOutput::SysproxyStatus status = ToolOutput::parseSysproxyQuery(output);
    for (const QString &line : status.lines) {
        if (line.contains(u'\r') || line.contains(u'\n') || line.contains(QChar(u'\0')))
            std::abort();
    }
    (void)status.server();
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

    if (ToolOutput::listensOn(text, port) && !ToolOutput::mentionsPort(text, port))
        std::abort();
    readDefaultRoute(text);
    (void)ToolOutput::listsAdapter(text, QStringLiteral("Wintun Userspace Tunnel"));
    (void)ToolOutput::listsImage(text, QStringLiteral("kivo.exe"));
    checkSysproxyQuery(text);
    return 0;
}
