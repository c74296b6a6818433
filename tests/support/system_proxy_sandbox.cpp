#include "system_proxy_sandbox.h"

#include "await_task.h"
#include "http_proxy_port.h"
#include "platform/command.h"
#include "platform/process_runner.h"

using namespace std::chrono_literals;

void SystemProxySandbox::enter()
{
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    // Without a desktop named, sysproxy keeps to its state file; the session bus stays for the
    // tray host of the tests that start one.
    qunsetenv("XDG_CURRENT_DESKTOP");
}

QByteArray SystemProxySandbox::fetchThroughProxy(const VpnService &vpn, const QString &url)
{
    ProcessRunner runner(10s);
    const Command curl{QStringLiteral("/usr/bin/curl"),
                       {QStringLiteral("-s"), QStringLiteral("--max-time"), QStringLiteral("5"),
                        QStringLiteral("--noproxy"), QString(), QStringLiteral("-x"),
                        QStringLiteral("http://127.0.0.1:%1").arg(httpProxyPort(vpn)), url}};
    return awaitTask(runner.run(curl)).output;
}
