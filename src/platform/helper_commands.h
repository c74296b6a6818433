#pragma once
#include "platform/command.h"
#include "platform/proxy_folder.h"

class Profile;

// The command lines of the helper programs in the proxy folder.
class HelperCommands
{
public:
    // Image names of the long-running helpers, as the system tools know them.
    static inline const QString kSsLocalImage = QStringLiteral("kv-ss-local.exe");
    static inline const QString kTun2socksImage = QStringLiteral("kv-tun2socks.exe");
    static inline const QString kDnsForwarderImage = QStringLiteral("kv-dns4warder.exe");

    explicit HelperCommands(ProxyFolder folder) : m_folder(std::move(folder)) {}

    const ProxyFolder &folder() const { return m_folder; }

    // kv-ss-local: the ShadowsocksR client serving SOCKS5 on 127.0.0.1:socksPort, or on every
    // interface when allInterfaces is set. Every value of the link is one argument; the two
    // plug-in parameters are passed even when empty.
    Command ssLocal(const Profile &profile, int socksPort, bool allInterfaces = false) const;
    // kv-tun2socks: the adapter "kivotun" fed into the SOCKS5 server at 127.0.0.1:socksPort.
    Command tun2socks(int socksPort) const;
    // kv-dns4warder with its configuration file from the proxy folder.
    Command dnsForwarder() const;

    // sysproxy: the system proxy at 127.0.0.1:httpPort (flag 3).
    Command sysproxyGlobal(int httpPort) const;
    // sysproxy: the automatic-configuration address (flag 5).
    Command sysproxyPac(const QString &pacAddress) const;
    // sysproxy: direct connections, no server (flag 1).
    Command sysproxyNone() const;
    // sysproxy: all four values of a setting, as the query reports them.
    Command sysproxySet(int flag, const QString &server, const QString &bypass, const QString &pacAddress) const;
    // sysproxy: flag, server, bypass list and PAC address, one per line.
    Command sysproxyQuery() const;

private:
    Command sysproxy(QStringList arguments) const;

    ProxyFolder m_folder;
};
