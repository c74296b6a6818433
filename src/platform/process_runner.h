#pragma once
#include "platform/command_runner.h"

#include <chrono>

// The command runner of the desktop platforms, on QProcess.
class ProcessRunner : public CommandRunner
{
public:
    // A command run to completion that takes longer than timeout is killed and reported as failed.
    explicit ProcessRunner(std::chrono::milliseconds timeout = std::chrono::seconds(30)) : m_timeout(timeout) {}

    QCoro::Task<CommandResult> run(Command command) override;
    QCoro::Task<ProcessHandle> start(Command command) override;

private:
    std::chrono::milliseconds m_timeout;
};
