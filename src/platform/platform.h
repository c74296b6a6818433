#pragma once
#include "platform/command_runner.h"
#include "platform/helper_commands.h"
#include "platform/shell.h"
#include "platform/system_tools.h"

#include <functional>
#include <memory>

// Everything outside the process that the connection modes drive: the command runner, the
// shell facilities on it, the system tools and the helper command lines.
class Platform
{
public:
    using ToolsFactory = std::function<std::unique_ptr<SystemTools>(Shell &, const ProxyFolder &)>;

    // The system this build runs on, with the helpers in the proxy folder beside the executable.
    static std::unique_ptr<Platform> host();

    Platform(std::unique_ptr<CommandRunner> runner, ProxyFolder folder, const ToolsFactory &makeTools);

    Shell &shell() { return m_shell; }
    SystemTools &tools() { return *m_tools; }
    const HelperCommands &helpers() const { return m_helpers; }

private:
    std::unique_ptr<CommandRunner> m_runner;
    Shell m_shell;
    HelperCommands m_helpers;
    std::unique_ptr<SystemTools> m_tools;
};
