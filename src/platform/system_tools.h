#pragma once
#include <QCoroTask>
#include <QString>
#include <functional>

// The operating-system jobs of the connection modes. Text answers are in the shapes of the
// Windows tools, so the modes parse one format; numeric answers are exit codes, -1 when the
// tool could not run at all.
class SystemTools
{
public:
    virtual ~SystemTools() = default;

    // "netstat -aon -p tcp": TCP endpoints, one row each: "TCP", local and foreign address, state
    // and the id of the owning process. The transparent mode trusts a SOCKS port only when its
    // listening row carries the id of the kv-ss-local it started (a helper's own child listening
    // for it must be reported under the helper's id).
    virtual QCoro::Task<QString> tcpTable() = 0;
    // A test of whether a new listener would find a port taken, asked port by port; empty when
    // that cannot be told. By default a port the TCP table mentions is taken.
    virtual QCoro::Task<std::function<bool(int port)>> portTaken();
    // "taskkill /f /t /im <image>": ends the helper processes with that image name.
    virtual QCoro::Task<int> killImage(QString image) = 0;
    // "route print -4": the IPv4 routing table, a row per route as
    // "<destination>  <mask>  <gateway or On-link>  <interface address>  <metric>". The winning
    // default route has the lowest metric; however the tunnel's capture is made, it shows as a
    // default route through the adapter's gateway that wins, and host routes as mask 255.255.255.255.
    virtual QCoro::Task<QString> routeTable() = 0;
    // "route add <destination> <gateway>" / "route delete <destination> <gateway>".
    virtual QCoro::Task<int> addRoute(QString destination, QString gateway) = 0;
    virtual QCoro::Task<int> deleteRoute(QString destination, QString gateway) = 0;
    // "ipconfig": the network adapters by name.
    virtual QCoro::Task<QString> adapters() = 0;
    // "netsh interface ip set address <adapter> static <address> <mask> <gateway> <metric>".
    virtual QCoro::Task<int> setAdapterAddress(QString adapter, QString address, QString mask, QString gateway,
                                               int metric) = 0;
    // "netsh interface ip set dnsserver <adapter> static address=<server>".
    virtual QCoro::Task<int> setAdapterDns(QString adapter, QString server) = 0;
    // "ipconfig /flushdns" and "ipconfig /displaydns".
    virtual QCoro::Task<int> flushDns() = 0;
    virtual QCoro::Task<QString> dnsCache() = 0;
    // Whether the adapter keeps its address and DNS when tun2socks restarts: Windows keeps them
    // by the adapter's name, while a Linux TUN device ends with the process that made it.
    virtual bool adapterKeepsSettings() const { return true; }
};
