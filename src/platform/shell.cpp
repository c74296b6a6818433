#include "platform/shell.h"

#include "util/detached.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShell, "shell")

QCoro::Task<int> Shell::_runShell(Command command)
{
    try {
        co_return (co_await m_runner.run(std::move(command))).exitCode;
    } catch (const CommandError &error) {
        qCWarning(lcShell).noquote() << "run shell failed. reason: " + QString::fromLocal8Bit(error.what());
        co_return -1;
    }
}

QCoro::Task<QString> Shell::_runShellRet(Command command)
{
    try {
        co_return QString::fromLocal8Bit((co_await m_runner.run(std::move(command))).output);
    } catch (const CommandError &error) {
        qCWarning(lcShell).noquote() << "run shell failed. reason: " + QString::fromLocal8Bit(error.what());
        co_return QString();
    }
}

QCoro::Task<ProcessHandle> Shell::_startShell(Command command, RestartCallback onRestart, Counter &budget)
{
    ProcessHandle handle;
    try {
        handle = co_await m_runner.start(command);
    } catch (const CommandError &error) {
        qCWarning(lcShell).noquote() << "start shell failed. reason: " + QString::fromLocal8Bit(error.what());
        co_return ProcessHandle();
    }
    Counter *budgetPtr = &budget;
    QObject::connect(handle.get(), &RunningProcess::ended, handle.get(),
                     [this, command, onRestart, budgetPtr](const ProcessEnd &end) {
                         if (end.killedByUs) {
                             qCInfo(lcShell).noquote() << "shell terminated. reason: " + end.reason;
                             return;
                         }
                         if (end.exitCode == 0)
                             return; // finished its work
                         qCWarning(lcShell).noquote() << "shell terminated. exitCode: " + QString::number(end.exitCode);
                         detached(restart(command, onRestart, budgetPtr), "helper restart");
                     });
    co_return handle;
}

QCoro::Task<> Shell::restart(Command command, RestartCallback onRestart, Counter *budget)
{
    if (budget->value() < 1) {
        onRestart(nullptr);
        co_return;
    }
    budget->countdown();
    ProcessHandle next = co_await _startShell(command, onRestart, *budget);
    if (next)
        qCInfo(lcShell) << "shell restarted.";
    onRestart(std::move(next));
}
