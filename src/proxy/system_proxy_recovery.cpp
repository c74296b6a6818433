#include "proxy/system_proxy_recovery.h"

#include "platform/helper_commands.h"
#include "platform/shell.h"
#include "proxy/http_proxy.h"
#include "proxy/proxy_log.h"

#include <QRegularExpression>

namespace {

// WinINet proxy-type bits: 2 a proxy server, 4 an automatic-configuration address.
constexpr int kProxyBit = 2;
constexpr int kPacBit = 4;

bool localPortInRange(const QString &text, const QRegularExpression &pattern, int first, int last)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int port = match.captured(1).toInt(&ok);
    return ok && port >= first && port <= last;
}

} // namespace

bool pointsAtLocalProxy(const ToolOutput::SysproxyStatus &status)
{
    static const QRegularExpression server(QStringLiteral(R"(^127\.0\.0\.1:(\d{1,5})$)"));
    static const QRegularExpression pac(QStringLiteral(R"(^http://127\.0\.0\.1:(\d{1,5})/gfwlist\.pac$)"));
    const std::optional<int> flag = status.flag();
    if (!status.complete() || !flag)
        return false;
    // The HTTP proxy takes the first port of a run, the PAC server the second.
    const int lastHttpPort = HttpProxy::kPortLimit - 1;
    return (*flag & kProxyBit && localPortInRange(status.server(), server, HttpProxy::kFirstPort, lastHttpPort)) ||
           (*flag & kPacBit && localPortInRange(status.pacAddress(), pac, HttpProxy::kFirstPort + 1, lastHttpPort + 1));
}

QCoro::Task<bool> resetStaleSystemProxy(Shell &shell, const HelperCommands &helpers, std::function<bool()> connectionUp)
{
    if (connectionUp())
        co_return false;
    // Named, not temporaries of the co_await: g++ 12 destroys those twice.
    const Command query = helpers.sysproxyQuery();
    const Command none = helpers.sysproxyNone();
    const auto status = ToolOutput::parseSysproxyQuery(co_await shell._runShellRet(query));
    if (!pointsAtLocalProxy(status) || connectionUp())
        co_return false;
    const bool reset = co_await shell._runShell(none) == 0;
    if (reset)
        qCInfo(lcProxy).noquote() << "system proxy left on a local port by an earlier run; reset to direct."
                                        << status.server() << status.pacAddress();
    else
        qCWarning(lcProxy) << "system proxy left on a local port by an earlier run; reset failed.";
    co_return reset;
}
