#pragma once
#include "platform/command.h"
#include "platform/system_tools.h"

class Shell;

// The Windows tools with their exact command lines. Every tool runs by absolute path: the
// "tasklist" check for "kivo.exe" only chooses between the system directory the OS reports
// and "c:\windows\system32\".
class WindowsSystemTools : public SystemTools
{
public:
    static inline const QString kFallbackPrefix = QStringLiteral("c:\\windows\\system32\\");

    // systemDir: the system directory as the OS reports it (for example "C:\WINDOWS\system32").
    WindowsSystemTools(Shell &shell, const QString &systemDir);

    // Runs "tasklist" and chooses the prefix; until it answers the system directory is used.
    QCoro::Task<> detectPrefix();
    const QString &cmdPrefix() const { return m_prefix; }

    Command tasklistCommand() const;
    Command netstatCommand() const;
    Command taskkillCommand(const QString &image) const;
    Command routePrintCommand() const;
    Command routeAddCommand(const QString &destination, const QString &gateway) const;
    Command routeDeleteCommand(const QString &destination, const QString &gateway) const;
    Command ipconfigCommand(const QString &option = {}) const;
    Command setAddressCommand(const QString &adapter, const QString &address, const QString &mask,
                              const QString &gateway, int metric) const;
    Command setDnsCommand(const QString &adapter, const QString &server) const;

    QCoro::Task<QString> tcpTable() override;
    QCoro::Task<int> killImage(QString image) override;
    QCoro::Task<QString> routeTable() override;
    QCoro::Task<int> addRoute(QString destination, QString gateway) override;
    QCoro::Task<int> deleteRoute(QString destination, QString gateway) override;
    QCoro::Task<QString> adapters() override;
    QCoro::Task<int> setAdapterAddress(QString adapter, QString address, QString mask, QString gateway,
                                       int metric) override;
    QCoro::Task<int> setAdapterDns(QString adapter, QString server) override;
    QCoro::Task<int> flushDns() override;
    QCoro::Task<QString> dnsCache() override;

#ifdef Q_OS_WIN
    // The system directory reported by GetSystemDirectoryW.
    static QString systemDirectory();
#endif

private:
    Command tool(const QString &name, QStringList arguments) const;

    Shell &m_shell;
    QString m_systemPrefix;
    QString m_prefix;
};
