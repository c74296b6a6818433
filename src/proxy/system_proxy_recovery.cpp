#include "proxy/system_proxy_recovery.h"

#include "platform/helper_commands.h"
#include "platform/shell.h"
#include "proxy/http_proxy.h"
#include "proxy/proxy_log.h"

#include <QRegularExpression>

namespace {

// WinINet proxy-type bits: 1 direct, 2 a proxy server, 4 an automatic-configuration address,
// 8 automatic detection.
constexpr int kProxyBit = 2;
constexpr int kPacBit = 4;
constexpr int kAllBits = 15;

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

std::optional<UserSystemProxy> UserSystemProxy::from(const ToolOutput::SysproxyStatus &status)
{
    const std::optional<int> flag = status.flag();
    if (!status.complete() || !flag || *flag < 1 || *flag > kAllBits || pointsAtLocalProxy(status))
        return std::nullopt;
    return UserSystemProxy{*flag, status.server(), status.bypass(), status.pacAddress()};
}

std::optional<UserSystemProxy> UserSystemProxy::parse(const QString &remembered)
{
    const QStringList lines = remembered.split(u'\n');
    if (lines.size() != 4)
        return std::nullopt;
    return from(ToolOutput::SysproxyStatus{lines});
}

QString UserSystemProxy::remembered() const
{
    return QStringList{QString::number(flag), server, bypass, pacAddress}.join(u'\n');
}

void UserSystemProxyStore::remember(const UserSystemProxy &user) const
{
    if (write)
        write(user.remembered());
}

std::optional<UserSystemProxy> UserSystemProxyStore::recall() const
{
    const std::optional<QString> stored = read ? read() : std::nullopt;
    if (!stored)
        return std::nullopt;
    const std::optional<UserSystemProxy> user = UserSystemProxy::parse(*stored);
    if (!user) {
        qCWarning(lcProxy) << "the remembered system proxy is malformed; forgotten.";
        forget();
    }
    return user;
}

void UserSystemProxyStore::forget() const
{
    if (write)
        write(std::nullopt);
}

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

QCoro::Task<bool> restoreUserSystemProxy(Shell &shell, const HelperCommands &helpers, std::optional<UserSystemProxy> user)
{
    if (user) {
        // Named, not temporaries of the co_await: g++ 12 destroys those twice.
        const Command set = helpers.sysproxySet(user->flag, user->server, user->bypass, user->pacAddress);
        if (co_await shell._runShell(set) == 0)
            co_return true;
        qCWarning(lcProxy) << "putting back the user's system proxy failed; setting direct connections.";
    }
    const Command none = helpers.sysproxyNone();
    co_return co_await shell._runShell(none) == 0;
}

QCoro::Task<bool> resetStaleSystemProxy(Shell &shell, const HelperCommands &helpers, UserSystemProxyStore store,
                                        std::function<bool()> connectionUp)
{
    if (connectionUp())
        co_return false;
    const Command query = helpers.sysproxyQuery();
    const auto status = ToolOutput::parseSysproxyQuery(co_await shell._runShellRet(query));
    if (!pointsAtLocalProxy(status) || connectionUp())
        co_return false;
    const std::optional<UserSystemProxy> user = store.recall();
    const bool reset = co_await restoreUserSystemProxy(shell, helpers, user);
    if (reset) {
        store.forget();
        // No addresses in the log: the user's PAC address may carry a token.
        qCInfo(lcProxy) << "system proxy left on a local port by an earlier run;"
                              << (user ? "the user's own setting is back." : "reset to direct.");
    } else {
        qCWarning(lcProxy) << "system proxy left on a local port by an earlier run; reset failed.";
    }
    co_return reset;
}
