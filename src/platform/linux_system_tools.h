#pragma once
#include "platform/command.h"
#include "platform/proxy_folder.h"
#include "platform/system_tools.h"

#include <QList>

class Shell;

// The same jobs with Linux facilities (/proc, iproute2, systemd-resolved), answering in the
// shapes of the Windows tools. Tools run by absolute path.
class LinuxSystemTools : public SystemTools
{
public:
    static inline const QString kIp = QStringLiteral("/usr/sbin/ip");
    static inline const QString kResolvectl = QStringLiteral("/usr/bin/resolvectl");

    // Where the helpers keep their private files: $XDG_RUNTIME_DIR when it is set and
    // writable, else /tmp (the rule the helpers follow themselves).
    static QString helperScratchDirectory();

    // procRoot is "/proc" and scratchDir helperScratchDirectory() except in tests.
    LinuxSystemTools(Shell &shell, ProxyFolder folder, QString procRoot = QStringLiteral("/proc"),
                     QString scratchDir = helperScratchDirectory());

    QCoro::Task<QString> tcpTable() override;
    // Tries to bind the port, as the listener itself will: at once, where reading the kernel's
    // table walks every TCP socket, and connections in TIME-WAIT, which that table lists, do
    // not stop a listener.
    QCoro::Task<std::function<bool(int port)>> portTaken() override;
    // Ends only processes whose program is <proxy folder>/<image without ".exe">: the helpers
    // of this installation, never an unrelated process that shares the name. Then removes the
    // private files that runs of that helper killed outright left behind (removeLeftovers).
    QCoro::Task<int> killImage(QString image) override;
    QCoro::Task<QString> routeTable() override;
    QCoro::Task<int> addRoute(QString destination, QString gateway) override;
    QCoro::Task<int> deleteRoute(QString destination, QString gateway) override;
    QCoro::Task<QString> adapters() override;
    QCoro::Task<int> setAdapterAddress(QString adapter, QString address, QString mask, QString gateway,
                                       int metric) override;
    QCoro::Task<int> setAdapterDns(QString adapter, QString server) override;
    QCoro::Task<int> flushDns() override;
    // Linux keeps no shared resolver cache listing; the answer is always empty.
    QCoro::Task<QString> dnsCache() override;

    // The processes that killImage would end.
    QList<qint64> helperProcesses(const QString &image) const;
    // Removes this user's files "<helper>-<pid>-*" in the scratch directory whose writer, the
    // process pid, is no longer a running <helper> (kv-ss-local's configuration holds the node
    // password). Files of running helpers, of any installation, stay. Answers how many went.
    int removeLeftovers(const QString &image) const;

private:
    QCoro::Task<int> runAll(QList<Command> commands);

    Shell &m_shell;
    ProxyFolder m_folder;
    QString m_procRoot;
    QString m_scratchDir;
};

// Formatting of Linux facts in the Windows tools' shapes (exposed for tests).
namespace LinuxToolFormat {
// /proc/net/tcp or tcp6 content as "netstat -aon -p tcp" rows.
QString netstatRows(const QString &procNetTcp);
// "ip -4 route show" and "ip -4 -o addr show" as "route print -4" rows.
QString routePrintRows(const QString &ipRoutes, const QString &ipAddrs);
// "ip -o link show" and "ip -4 -o addr show" as "ipconfig" sections.
QString ipconfigSections(const QString &ipLinks, const QString &ipAddrs);
} // namespace LinuxToolFormat
