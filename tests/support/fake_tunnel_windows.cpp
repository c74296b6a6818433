#include "fake_tunnel_windows.h"

#include "test_support.h"

#include "platform/windows_system_tools.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace std::chrono_literals;

namespace {

const QString kTunnelGateway = QStringLiteral("10.1.87.1");
const QString kTunnelAddress = QStringLiteral("10.1.87.10");

QString row(const QString &destination, const QString &mask, const QString &gateway, const QString &interface,
            int metric)
{
    return QStringLiteral("%1%2%3%4%5\r\n")
        .arg(destination, 17)
        .arg(mask, 17)
        .arg(gateway, 17)
        .arg(interface, 17)
        .arg(metric, 7);
}

} // namespace

std::unique_ptr<Platform> FakeTunnelWindows::platform(std::unique_ptr<FakeTunnelWindows> runner)
{
    return std::make_unique<Platform>(std::move(runner), ProxyFolder(kProxyDir), [](Shell &shell, const ProxyFolder &) {
        return std::make_unique<WindowsSystemTools>(shell, kSystemDir);
    });
}

QByteArray FakeTunnelWindows::fixture(const QString &name)
{
    QFile file(TestSupport::sourcePath(QStringLiteral("tests/fixtures/windows/") + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray FakeTunnelWindows::withoutRowsOf(const QByteArray &listing, const QByteArray &text)
{
    QByteArray kept;
    for (const QByteArray &row : listing.split('\n')) {
        if (!row.contains(text))
            kept += row + '\n';
    }
    kept.chop(1);
    return kept;
}

QStringList FakeTunnelWindows::commands() const
{
    QStringList lines = log;
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("ipconfig /")); });
    return lines;
}

FakeProcess *FakeTunnelWindows::running(const QString &helper) const
{
    for (const auto &[name, process] : m_started) {
        if (name == helper && process && process->running)
            return process;
    }
    return nullptr;
}

bool FakeTunnelWindows::adapterPresent() const
{
    return running(QStringLiteral("kv-tun2socks")) && adapterPolls >= 0 && m_adapterPollsSeen >= adapterPolls;
}

QString FakeTunnelWindows::line(const Command &command) const
{
    const QString system = kSystemDir + u'\\';
    const QString proxy = QDir::toNativeSeparators(kProxyDir + u'/');
    QString text = command.text();
    if (command.program.startsWith(system))
        text.remove(0, system.size());
    else if (command.program.startsWith(proxy))
        text.replace(proxy, QStringLiteral("proxy\\"));
    else
        throw CommandError("The system cannot find the file specified.");
    return text;
}

QCoro::Task<CommandResult> FakeTunnelWindows::run(Command command)
{
    const QString text = line(command);
    log << text;
    if (onCommand)
        onCommand(text);
    co_await QCoro::sleepFor(slow.contains(text) ? 50ms : 0ms); // at least one turn of the event loop
    const Answer result = answers.contains(text) ? answers.value(text) : answer(text, command.arguments);
    co_return CommandResult{result.exitCode, result.output};
}

FakeTunnelWindows::Answer FakeTunnelWindows::answer(const QString &text, const QStringList &arguments)
{
    const QString tool = text.section(u' ', 0, 0);
    const QString verb = arguments.value(0);
    if (tool == u"netstat")
        return {0, running(QStringLiteral("kv-ss-local")) ? netstat : idleNetstat};
    if (tool == u"taskkill")
        return {128, "ERROR: The process \"" + arguments.value(3).toLatin1() + "\" not found.\r\n"};
    if (tool == u"route" && verb == u"print")
        return {0, routePrint()};
    if (tool == u"route")
        return route(arguments);
    if (tool == u"ipconfig" && verb.isEmpty()) {
        if (running(QStringLiteral("kv-tun2socks")))
            ++m_adapterPollsSeen;
        if (!adapterPresent())
            return {0, fixture(QStringLiteral("ipconfig_before_kivotun.txt"))};
        return {0, fixture(tunnelDefault ? QStringLiteral("ipconfig.txt") : QStringLiteral("ipconfig_kivotun_appeared.txt"))};
    }
    if (tool == u"ipconfig" && verb == u"/flushdns")
        return {0, "\r\nWindows IP Configuration\r\n\r\nSuccessfully flushed the DNS Resolver Cache.\r\n"};
    if (tool == u"ipconfig" && verb == u"/displaydns") {
        const bool dirty = dirtyCachePasses != 0;
        if (dirtyCachePasses > 0)
            --dirtyCachePasses;
        return {0, fixture(dirty ? QStringLiteral("ipconfig_displaydns_watched.txt")
                                 : QStringLiteral("ipconfig_displaydns_clean.txt"))};
    }
    if (tool == u"netsh" && arguments.value(3) == u"address") {
        if (!adapterPresent())
            return {1, "The interface name is not registered with the router.\r\n\r\n"};
        tunnelDefault = true;
        return {0, {}};
    }
    if (tool == u"netsh")
        return {adapterPresent() ? 0 : 1, {}};
    throw CommandError("not a tool of this machine");
}

FakeTunnelWindows::Answer FakeTunnelWindows::route(const QStringList &arguments)
{
    const QString verb = arguments.value(0);
    const std::pair<QString, QString> hostRoute{arguments.value(1), arguments.value(2)};
    if (verb == u"add") {
        if (routes.contains(hostRoute))
            return {fixture(QStringLiteral("route_add_exists.exit")).trimmed().toInt(),
                    fixture(QStringLiteral("route_add_exists.txt"))};
        if (hostRoute.second != physicalGateway)
            return {1, "The route addition failed: Either the interface index is wrong or the gateway does not lie "
                       "on the same network as the interface. Check the IP Address Table for the machine.\r\n\r\n"};
        if (!unrouted.contains(hostRoute.first))
            routes << hostRoute;
        return {0, " OK!\r\n"};
    }
    if (verb == u"delete") {
        if (hostRoute == std::pair{QStringLiteral("0.0.0.0"), kTunnelGateway} && tunnelDefault) {
            tunnelDefault = false;
            return {0, " OK!\r\n"};
        }
        if (routes.removeAll(hostRoute) > 0)
            return {0, " OK!\r\n"};
        return {1, "The route deletion failed: Element not found.\r\n\r\n"};
    }
    return {1, "The route operation failed: The parameter is incorrect.\r\n\r\n"};
}

QByteArray FakeTunnelWindows::routePrint() const
{
    QString rows;
    if (tunnelDefault && adapterPresent()) {
        rows += row(QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0"), kTunnelGateway, kTunnelAddress, tunnelMetric);
        rows += row(QStringLiteral("10.1.87.0"), QStringLiteral("255.255.255.0"), QStringLiteral("On-link"),
                    kTunnelAddress, 261);
    }
    for (const auto &[destination, gateway] : routes)
        rows += row(destination, QStringLiteral("255.255.255.255"), gateway, kInterface, 26);
    // The rows go right below the column titles of the active routes.
    QString table = QString::fromLatin1(routeBase);
    const QString titles = QStringLiteral("Network Destination        Netmask          Gateway       Interface  Metric\r\n");
    const qsizetype at = table.indexOf(titles);
    if (at >= 0)
        table.insert(at + titles.size(), rows);
    return table.toLatin1();
}

QCoro::Task<ProcessHandle> FakeTunnelWindows::start(Command command)
{
    const QString text = line(command);
    log << QStringLiteral("start ") + text;
    if (onCommand)
        onCommand(QStringLiteral("start ") + text);
    const QString name = QFileInfo(QString(command.program).replace(u'\\', u'/')).fileName();
    if (startFails.contains(name))
        throw CommandError("The system cannot find the file specified.");
    qint64 pid = 4242;
    if (name == u"kv-ss-local")
        pid = m_ssLocalStarts++ == 0 ? ssLocalPid : 20000 + m_ssLocalStarts;
    else if (name == u"kv-tun2socks")
        pid = 10388;
    else if (name == u"kv-dns4warder")
        pid = 10412;
    if (name == u"kv-tun2socks") {
        m_adapterPollsSeen = 0; // a new adapter, without settings
        tunnelDefault = false;
    }
    auto *process = new FakeProcess(pid);
    m_started << std::pair{name, QPointer<FakeProcess>(process)};
    co_return makeProcessHandle(process);
}
