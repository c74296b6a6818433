#pragma once
#include "platform/command.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <memory>
#include <stdexcept>

// A command that could not be run or started at all (not found, no permission ...).
class CommandError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CommandResult
{
    int exitCode = 0;
    QByteArray output; // standard output
};

// How a started process ended.
struct ProcessEnd
{
    bool killedByUs = false; // ended because kill() was called on its handle
    int exitCode = 0;        // meaningful when it ended by itself; a crash counts as -1
    QString reason;          // the runner's description
};

// A long-running process started by a CommandRunner.
class RunningProcess : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isRunning() const = 0;
    // The operating system's id of the process, as the system tools list it.
    virtual qint64 processId() const = 0;
    // Ends the process; ended() follows with killedByUs set.
    virtual void kill() = 0;

    // Deletes the object, or defers that when it happens inside its own ended() signal.
    void release();

signals:
    void ended(const ProcessEnd &end);

protected:
    void reportEnd(const ProcessEnd &end);

private:
    bool m_reporting = false;
    bool m_released = false;
};

// A process handle; dropping the last copy ends the process.
using ProcessHandle = std::shared_ptr<RunningProcess>;
inline ProcessHandle makeProcessHandle(RunningProcess *process)
{
    return ProcessHandle(process, [](RunningProcess *p) { p->release(); });
}

class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    // Runs to completion. Throws CommandError when the command cannot run at all.
    virtual QCoro::Task<CommandResult> run(Command command) = 0;
    // Resolves as soon as the operating system reports the process started.
    // Throws CommandError when it cannot start.
    virtual QCoro::Task<ProcessHandle> start(Command command) = 0;
};
