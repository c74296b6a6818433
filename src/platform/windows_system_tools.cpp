#include "platform/windows_system_tools.h"

#include "platform/shell.h"
#include "platform/tool_output.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

WindowsSystemTools::WindowsSystemTools(Shell &shell, const QString &systemDir)
    : m_shell(shell), m_systemPrefix(systemDir.endsWith(u'\\') ? systemDir : systemDir + u'\\'),
      m_prefix(m_systemPrefix)
{
}

QCoro::Task<> WindowsSystemTools::detectPrefix()
{
    const QString listing = co_await m_shell._runShellRet(tasklistCommand());
    m_prefix = ToolOutput::listsImage(listing, QStringLiteral("kivo.exe")) ? m_systemPrefix : kFallbackPrefix;
}

Command WindowsSystemTools::tool(const QString &name, QStringList arguments) const
{
    return {m_prefix + name, std::move(arguments)};
}

Command WindowsSystemTools::tasklistCommand() const
{
    return {m_systemPrefix + QStringLiteral("tasklist"), {}};
}

Command WindowsSystemTools::netstatCommand() const
{
    return tool(QStringLiteral("netstat"), {QStringLiteral("-aon"), QStringLiteral("-p"), QStringLiteral("tcp")});
}

Command WindowsSystemTools::taskkillCommand(const QString &image) const
{
    return tool(QStringLiteral("taskkill"), {QStringLiteral("/f"), QStringLiteral("/t"), QStringLiteral("/im"), image});
}

Command WindowsSystemTools::routePrintCommand() const
{
    return tool(QStringLiteral("route"), {QStringLiteral("print"), QStringLiteral("-4")});
}

Command WindowsSystemTools::routeAddCommand(const QString &destination, const QString &gateway) const
{
    return tool(QStringLiteral("route"), {QStringLiteral("add"), destination, gateway});
}

Command WindowsSystemTools::routeDeleteCommand(const QString &destination, const QString &gateway) const
{
    return tool(QStringLiteral("route"), {QStringLiteral("delete"), destination, gateway});
}

Command WindowsSystemTools::ipconfigCommand(const QString &option) const
{
    return tool(QStringLiteral("ipconfig"), option.isEmpty() ? QStringList() : QStringList{option});
}

Command WindowsSystemTools::setAddressCommand(const QString &adapter, const QString &address, const QString &mask,
                                              const QString &gateway, int metric) const
{
    return tool(QStringLiteral("netsh"), {QStringLiteral("interface"), QStringLiteral("ip"), QStringLiteral("set"),
                                          QStringLiteral("address"), adapter, QStringLiteral("static"), address, mask,
                                          gateway, QString::number(metric)});
}

Command WindowsSystemTools::setDnsCommand(const QString &adapter, const QString &server) const
{
    return tool(QStringLiteral("netsh"), {QStringLiteral("interface"), QStringLiteral("ip"), QStringLiteral("set"),
                                          QStringLiteral("dnsserver"), adapter, QStringLiteral("static"),
                                          QStringLiteral("address=") + server});
}

QCoro::Task<QString> WindowsSystemTools::tcpTable()
{
    co_return co_await m_shell._runShellRet(netstatCommand());
}

QCoro::Task<int> WindowsSystemTools::killImage(QString image)
{
    co_return co_await m_shell._runShell(taskkillCommand(image));
}

QCoro::Task<QString> WindowsSystemTools::routeTable()
{
    co_return co_await m_shell._runShellRet(routePrintCommand());
}

QCoro::Task<int> WindowsSystemTools::addRoute(QString destination, QString gateway)
{
    co_return co_await m_shell._runShell(routeAddCommand(destination, gateway));
}

QCoro::Task<int> WindowsSystemTools::deleteRoute(QString destination, QString gateway)
{
    co_return co_await m_shell._runShell(routeDeleteCommand(destination, gateway));
}

QCoro::Task<QString> WindowsSystemTools::adapters()
{
    co_return co_await m_shell._runShellRet(ipconfigCommand());
}

QCoro::Task<int> WindowsSystemTools::setAdapterAddress(QString adapter, QString address, QString mask,
                                                       QString gateway, int metric)
{
    co_return co_await m_shell._runShell(setAddressCommand(adapter, address, mask, gateway, metric));
}

QCoro::Task<int> WindowsSystemTools::setAdapterDns(QString adapter, QString server)
{
    co_return co_await m_shell._runShell(setDnsCommand(adapter, server));
}

QCoro::Task<int> WindowsSystemTools::flushDns()
{
    co_return co_await m_shell._runShell(ipconfigCommand(QStringLiteral("/flushdns")));
}

QCoro::Task<QString> WindowsSystemTools::dnsCache()
{
    co_return co_await m_shell._runShellRet(ipconfigCommand(QStringLiteral("/displaydns")));
}

#ifdef Q_OS_WIN
QString WindowsSystemTools::systemDirectory()
{
    wchar_t buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return kFallbackPrefix;
    return QString::fromWCharArray(buffer, int(length));
}
#endif
