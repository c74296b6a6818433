#pragma once
#include "platform/command_runner.h"
#include "util/counter.h"

#include <functional>

// The three ways the connection modes run outside programs, with their log lines.
class Shell
{
public:
    using RestartCallback = std::function<void(ProcessHandle)>;

    explicit Shell(CommandRunner &runner) : m_runner(runner) {}

    CommandRunner &runner() { return m_runner; }

    // Exit code, or -1 when the command could not run at all.
    QCoro::Task<int> _runShell(Command command);
    // Standard output, or the empty text when the command could not run at all.
    QCoro::Task<QString> _runShellRet(Command command);
    // Starts a supervised helper: a later exit by itself with a non-zero status restarts it while
    // budget lasts and hands the new handle (none when the budget is spent or the restart
    // failed) to onRestart. budget must outlive the process. None when it cannot start.
    QCoro::Task<ProcessHandle> _startShell(Command command, RestartCallback onRestart, Counter &budget);

private:
    QCoro::Task<> restart(Command command, RestartCallback onRestart, Counter *budget);

    CommandRunner &m_runner;
};
