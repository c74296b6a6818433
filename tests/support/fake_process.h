#pragma once
#include "platform/command_runner.h"

// A supervised helper that runs until the mode kills it or the test crashes it.
class FakeProcess : public RunningProcess
{
public:
    explicit FakeProcess(qint64 pid = 4242) : pid(pid) {}

    qint64 pid;
    bool running = true;
    bool isRunning() const override { return running; }
    qint64 processId() const override { return pid; }
    void kill() override
    {
        if (!running)
            return;
        running = false;
        reportEnd({true, 0, QStringLiteral("killed")});
    }
    void crash(int exitCode = 1)
    {
        running = false;
        reportEnd({false, exitCode, QStringLiteral("exited")});
    }
};
