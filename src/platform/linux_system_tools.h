#pragma once
#include "platform/command.h"
#include "platform/proxy_folder.h"
#include "platform/system_tools.h"

#include <QHash>
#include <QList>

#include <optional>

class Shell;

// The same jobs with Linux facilities (/proc, iproute2, systemd-resolved), answering in the
// shapes of the Windows tools. Tools run by absolute path; every change of the network goes
// through kv-netcfg of the proxy folder, the one program holding CAP_NET_ADMIN.
//
// The tunnel captures with the two halves 0.0.0.0/1 and 128.0.0.0/1 (and ::/1, 8000::/1), which
// beat a default route of any metric; a rule sends what leaves from the physical address out
// by the physical default route (table 87), and one sends DNS over UDP into the tunnel
// (table 88), whichever resolver it is meant for. /etc/resolv.conf is never rewritten.
class LinuxSystemTools : public SystemTools
{
public:
    static inline const QString kIp = QStringLiteral("/usr/sbin/ip");
    static inline const QString kResolvectl = QStringLiteral("/usr/bin/resolvectl");
    static inline const QString kNetcfg = QStringLiteral("kv-netcfg");
    // Present while systemd-resolved runs.
    static inline const QString kResolvedSocket = QStringLiteral("/run/systemd/resolve/io.systemd.Resolve");

    // Where the helpers keep their private files: $XDG_RUNTIME_DIR when it is set and
    // writable, else /tmp (the rule the helpers follow themselves).
    static QString helperScratchDirectory();

    // procRoot is "/proc", scratchDir helperScratchDirectory() and resolvedSocket kResolvedSocket
    // except in tests.
    LinuxSystemTools(Shell &shell, ProxyFolder folder, QString procRoot = QStringLiteral("/proc"),
                     QString scratchDir = helperScratchDirectory(), QString resolvedSocket = kResolvedSocket);

    // Each socket under the id of the process holding it, or of the helper of the proxy folder
    // that started that process (kv-ss-local's ss-local listens for it).
    QCoro::Task<QString> tcpTable() override;
    // Tries to bind the port, as the listener itself will: at once, where reading the kernel's
    // table walks every TCP socket, and connections in TIME-WAIT, which that table lists, do
    // not stop a listener.
    QCoro::Task<std::function<bool(int port)>> portTaken() override;
    // Ends only processes whose program is <proxy folder>/<image without ".exe">: the helpers
    // of this installation, never an unrelated process that shares the name. Then removes the
    // private files that runs of that helper killed outright left behind (removeLeftovers).
    QCoro::Task<int> killImage(QString image) override;
    // The main table; the tunnel's two halves show as a default route through its gateway with
    // metric 0, and the default routes they beat one higher than their own metric.
    QCoro::Task<QString> routeTable() override;
    QCoro::Task<int> addRoute(QString destination, QString gateway) override;
    // The tunnel's default route (0.0.0.0 via 10.1.87.1) stands for the whole capture: the halves,
    // the DNS rule and the physical-address rule with their tables go.
    QCoro::Task<int> deleteRoute(QString destination, QString gateway) override;
    QCoro::Task<QString> adapters() override;
    // The capture and the physical-address rule (metric is not needed: the halves always win).
    // Any failure answers -1: a tunnel that captures nothing is no success.
    QCoro::Task<int> setAdapterAddress(QString adapter, QString address, QString mask, QString gateway,
                                       int metric) override;
    // The DNS rule (and systemd-resolved's own setting while it runs); -1 on any failure.
    QCoro::Task<int> setAdapterDns(QString adapter, QString server) override;
    // systemd-resolved's cache when it runs; there is none otherwise.
    QCoro::Task<int> flushDns() override;
    // Linux keeps no shared resolver cache listing; the answer is always empty.
    QCoro::Task<QString> dnsCache() override;
    bool adapterKeepsSettings() const override { return false; }

    // The processes that killImage would end.
    QList<qint64> helperProcesses(const QString &image) const;
    // Removes this user's files "<helper>-<pid>-*" in the scratch directory whose writer, the
    // process pid, is no longer a running <helper> (kv-ss-local's configuration holds the node
    // password). Files of running helpers, of any installation, stay. Answers how many went.
    int removeLeftovers(const QString &image) const;

private:
    Command netcfg(const QStringList &arguments) const;
    QCoro::Task<int> runNetcfg(QStringList arguments);
    bool resolvedRuns() const;
    QHash<QString, qint64> socketOwners() const;

    Shell &m_shell;
    ProxyFolder m_folder;
    QString m_procRoot;
    QString m_scratchDir;
    QString m_resolvedSocket;
};

// Formatting of Linux facts in the Windows tools' shapes (exposed for tests).
namespace LinuxToolFormat {
// /proc/net/tcp or tcp6 content as "netstat -aon -p tcp" rows; the process id column from
// pidByInode (socket inode -> owning process), 0 where unknown.
QString netstatRows(const QString &procNetTcp, const QHash<QString, qint64> &pidByInode = {});
// "ip -4 route show" and "ip -4 -o addr show" as "route print -4" rows.
QString routePrintRows(const QString &ipRoutes, const QString &ipAddrs);
// "ip -o link show" and "ip -4 -o addr show" as "ipconfig" sections.
QString ipconfigSections(const QString &ipLinks, const QString &ipAddrs);

// The way out by the physical network: the winning default route of "ip -4 route show" that is
// not the tunnel's, and the first address of its device.
struct PhysicalLink
{
    QString address;
    QString gateway;
    QString device;
    bool operator==(const PhysicalLink &) const = default;
};
std::optional<PhysicalLink> physicalLink(const QString &ipRoutes, const QString &ipAddrs);
// The physical-address rule in force, from "ip -4 rule show priority 87" and
// "ip -4 route show table 87".
std::optional<PhysicalLink> bypassInForce(const QString &ipRules, const QString &bypassRoutes);
} // namespace LinuxToolFormat
