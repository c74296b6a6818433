#include "platform/helper_commands.h"

#include "models/profile.h"

Command HelperCommands::ssLocal(const Profile &profile, int socksPort, bool allInterfaces) const
{
    return {m_folder.helper(QStringLiteral("kv-ss-local")),
            {QStringLiteral("-s"), profile.server(), QStringLiteral("-p"), profile.port(), QStringLiteral("-k"),
             profile.password(), QStringLiteral("-m"), profile.method(), QStringLiteral("-O"), profile.protocol(),
             QStringLiteral("-G"), profile.protoparam(), QStringLiteral("-o"), profile.obfs(), QStringLiteral("-g"),
             profile.obfsparam(), QStringLiteral("-b"),
             allInterfaces ? QStringLiteral("0.0.0.0") : QStringLiteral("127.0.0.1"), QStringLiteral("-l"),
             QString::number(socksPort)}};
}

Command HelperCommands::tun2socks(int socksPort) const
{
    return {m_folder.helper(QStringLiteral("kv-tun2socks")),
            {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-device"),
             QStringLiteral("tun://kivotun"), QStringLiteral("-proxy"),
             QStringLiteral("socks5://127.0.0.1:") + QString::number(socksPort)}};
}

Command HelperCommands::dnsForwarder() const
{
    return {m_folder.helper(QStringLiteral("kv-dns4warder")),
            {QStringLiteral("-f"), m_folder.helper(QStringLiteral("dnsconfig"))}};
}

Command HelperCommands::sysproxyGlobal(int httpPort) const
{
    return sysproxy({QStringLiteral("global"), QStringLiteral("127.0.0.1:") + QString::number(httpPort)});
}

Command HelperCommands::sysproxyPac(const QString &pacAddress) const
{
    return sysproxy({QStringLiteral("pac"), pacAddress});
}

Command HelperCommands::sysproxyNone() const
{
    return sysproxy({QStringLiteral("set"), QStringLiteral("1"), QString()});
}

Command HelperCommands::sysproxySet(int flag, const QString &server, const QString &bypass,
                                    const QString &pacAddress) const
{
    return sysproxy({QStringLiteral("set"), QString::number(flag), server, bypass, pacAddress});
}

Command HelperCommands::sysproxyQuery() const
{
    return sysproxy({QStringLiteral("query")});
}

Command HelperCommands::sysproxy(QStringList arguments) const
{
    return {m_folder.helper(QStringLiteral("sysproxy")), std::move(arguments)};
}
