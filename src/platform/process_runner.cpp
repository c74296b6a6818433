#include "platform/process_runner.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QProcess>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Grace period between the polite request to end and the forced kill.
constexpr int kStopGraceMs = 1500;

class QtRunningProcess : public RunningProcess
{
public:
    explicit QtRunningProcess(std::unique_ptr<QProcess> process) : m_process(std::move(process))
    {
        m_process->setParent(nullptr);
        QObject::connect(m_process.get(), &QProcess::finished, this,
                         [this](int exitCode, QProcess::ExitStatus status) {
                             ProcessEnd end;
                             end.killedByUs = m_killRequested;
                             end.exitCode = status == QProcess::NormalExit ? exitCode : -1;
                             end.reason = m_killRequested ? QStringLiteral("killed")
                                          : status == QProcess::CrashExit ? m_process->errorString()
                                                                          : QStringLiteral("exited");
                             reportEnd(end);
                         });
    }

    ~QtRunningProcess() override
    {
        m_process->disconnect(this);
        if (m_process->state() == QProcess::NotRunning)
            return;
        // Helpers clean up after themselves (temporary files, children) on a polite request.
        m_process->terminate();
        if (!m_process->waitForFinished(kStopGraceMs)) {
            m_process->kill();
            m_process->waitForFinished(kStopGraceMs);
        }
    }

    bool isRunning() const override { return m_process->state() != QProcess::NotRunning; }
    qint64 processId() const override { return m_process->processId(); }

    void kill() override
    {
        if (!isRunning() || m_killRequested)
            return;
        m_killRequested = true;
#ifdef Q_OS_WIN
        m_process->kill(); // console programs ignore the polite request on Windows
#else
        m_process->terminate();
        QTimer::singleShot(kStopGraceMs, m_process.get(), [process = m_process.get()] {
            if (process->state() != QProcess::NotRunning)
                process->kill();
        });
#endif
    }

private:
    std::unique_ptr<QProcess> m_process;
    bool m_killRequested = false;
};

// Waits until the process has left the starting state; a start failure ends it at once.
QCoro::Task<bool> started(QProcess &process)
{
    while (process.state() == QProcess::Starting)
        co_await qCoro(&process, &QProcess::stateChanged);
    co_return process.state() == QProcess::Running ||
        (process.exitStatus() == QProcess::NormalExit && process.error() == QProcess::UnknownError);
}

std::unique_ptr<QProcess> makeProcess(const Command &command)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(command.program);
    process->setArguments(command.arguments);
    if (!command.environment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = command.environment.cbegin(); it != command.environment.cend(); ++it)
            environment.insert(it.key(), it.value());
        process->setProcessEnvironment(environment);
    }
    // A helper must not outlive the client: killed outright (kill -9, a lost X server), the
    // client cannot stop it, and kv-ss-local would keep a SOCKS5 port into the node open. On
    // Windows the helpers join a job that ends them with the client (joinHelperJob).
#ifdef Q_OS_LINUX
    // The kernel asks the helper to end politely, so it still removes its files. This runs
    // between fork and exec, where only async-signal-safe calls are allowed.
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) // the client died before the line above took effect
            ::_exit(127);
    });
#endif
    return process;
}

#ifdef Q_OS_WIN
// The job of the client's helpers. Its only handle is this process's, and the system closes it
// when the client ends, however it ends; JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE then ends the helpers.
HANDLE helperJob()
{
    static const HANDLE job = [] {
        HANDLE created = CreateJobObjectW(nullptr, nullptr);
        if (!created)
            return HANDLE(nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
        ZeroMemory(&limits, sizeof limits);
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
            CloseHandle(created);
            return HANDLE(nullptr);
        }
        return created;
    }();
    return job;
}

// Processes the helper starts from now on join the job with it. Failing to join (a system that
// refuses nested jobs) leaves the helper as it was: ended by handle and image name.
void joinHelperJob(const QProcess &process)
{
    const HANDLE job = helperJob();
    if (!job)
        return;
    const HANDLE handle = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, DWORD(process.processId()));
    if (!handle)
        return;
    AssignProcessToJobObject(job, handle);
    CloseHandle(handle);
}
#endif

} // namespace

QCoro::Task<CommandResult> ProcessRunner::run(Command command)
{
    auto process = makeProcess(command);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->start();
    if (!co_await started(*process))
        throw CommandError(process->errorString().toStdString());
    if (process->state() != QProcess::NotRunning && !co_await qCoro(*process).waitForFinished(m_timeout)) {
        process->kill();
        process->waitForFinished(kStopGraceMs);
        throw CommandError("timed out");
    }
    if (process->exitStatus() == QProcess::CrashExit)
        throw CommandError(process->errorString().toStdString());
    co_return CommandResult{process->exitCode(), process->readAllStandardOutput()};
}

QCoro::Task<ProcessHandle> ProcessRunner::start(Command command)
{
    auto process = makeProcess(command);
    process->setStandardInputFile(QProcess::nullDevice());
    // Their console output is not interpreted; error messages stay visible to developers.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!co_await started(*process))
        throw CommandError(process->errorString().toStdString());
#ifdef Q_OS_WIN
    joinHelperJob(*process);
#endif
    co_return makeProcessHandle(new QtRunningProcess(std::move(process)));
}
