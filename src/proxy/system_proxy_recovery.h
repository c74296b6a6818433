#pragma once
#include "platform/tool_output.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class HelperCommands;
class Shell;

// A connection replaces the user's own system proxy (a company proxy, a PAC address) with ours.
// The user's setting is remembered in the settings store before the first change and put back
// when the connection ends. A client that died while connected (crash, kill, power cut) leaves
// the system proxy on a local port where nothing listens any more, and the computer without web
// access: at start-up the remembered setting, or direct connections, are put back.

// The user's own setting, as "sysproxy query" reports it.
struct UserSystemProxy
{
    int flag = 1;
    QString server;
    QString bypass;
    QString pacAddress;

    // None when the answer is short, its flag is not a WinINet proxy type, or it points at us.
    static std::optional<UserSystemProxy> from(const ToolOutput::SysproxyStatus &status);
    // The remembered form: the four lines. None when malformed or pointing at us.
    static std::optional<UserSystemProxy> parse(const QString &remembered);
    QString remembered() const;
};

// Where the user's setting is remembered (in the settings store), so that it outlives a crash.
struct UserSystemProxyStore
{
    std::function<std::optional<QString>()> read;
    std::function<void(const std::optional<QString> &)> write; // none forgets it

    void remember(const UserSystemProxy &user) const;
    // The remembered setting; a malformed one is forgotten and reads as none.
    std::optional<UserSystemProxy> recall() const;
    void forget() const;
};

// The system proxy or its PAC address points at 127.0.0.1 on a port of the system-proxy mode's range.
bool pointsAtLocalProxy(const ToolOutput::SysproxyStatus &status);

// Puts the user's setting back ("sysproxy set" with its four values), or sets direct connections
// when there is none or putting it back fails. True when the system proxy no longer points at us.
QCoro::Task<bool> restoreUserSystemProxy(Shell &shell, const HelperCommands &helpers, std::optional<UserSystemProxy> user);

// When the system proxy points at our range and no connection is up (connectionUp is asked again
// just before the change), puts back the remembered setting, or direct connections, and forgets
// it. True when it reset the proxy.
QCoro::Task<bool> resetStaleSystemProxy(Shell &shell, const HelperCommands &helpers, UserSystemProxyStore store,
                                        std::function<bool()> connectionUp);
