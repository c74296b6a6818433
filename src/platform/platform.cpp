#include "platform/platform.h"

#include "platform/process_runner.h"
#ifdef Q_OS_WIN
#include "platform/windows_system_tools.h"
#else
#include "platform/linux_system_tools.h"
#endif

Platform::Platform(std::unique_ptr<CommandRunner> runner, ProxyFolder folder, const ToolsFactory &makeTools)
    : m_runner(std::move(runner)), m_shell(*m_runner), m_helpers(folder), m_tools(makeTools(m_shell, folder))
{
}

std::unique_ptr<Platform> Platform::host()
{
    return std::make_unique<Platform>(std::make_unique<ProcessRunner>(), ProxyFolder::besideExecutable(),
                                      [](Shell &shell, const ProxyFolder &folder) -> std::unique_ptr<SystemTools> {
#ifdef Q_OS_WIN
                                          Q_UNUSED(folder);
                                          auto tools = std::make_unique<WindowsSystemTools>(
                                              shell, WindowsSystemTools::systemDirectory());
                                          tools->detectPrefix(); // answers later; absolute paths meanwhile
                                          return tools;
#else
                                          return std::make_unique<LinuxSystemTools>(shell, folder);
#endif
                                      });
}
