#include "platform/linux_system_tools.h"

#include "platform/shell.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

Q_LOGGING_CATEGORY(lcNetcfg, "netcfg")

// kv-netcfg's answer when it lacks its capability.
constexpr int kNetcfgNoPermission = 77;
// taskkill's answer when no process matched.
constexpr int kNothingKilled = 128;
constexpr int kStopPolls = 40;
constexpr auto kStopPollInterval = 50ms;

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll());
}

QString hexAddress(QStringView hex)
{
    bool ok = false;
    if (hex.size() == 8) {
        const quint32 word = hex.toUInt(&ok, 16);
        if (!ok)
            return {};
        // The kernel prints the address as one native-endian (little-endian) word.
        return QStringLiteral("%1.%2.%3.%4")
            .arg(word & 0xff)
            .arg((word >> 8) & 0xff)
            .arg((word >> 16) & 0xff)
            .arg(word >> 24);
    }
    if (hex.size() == 32) {
        Q_IPV6ADDR bytes;
        for (int w = 0; w < 4; ++w) {
            const quint32 word = hex.mid(w * 8, 8).toUInt(&ok, 16);
            if (!ok)
                return {};
            for (int b = 0; b < 4; ++b)
                bytes[w * 4 + b] = quint8((word >> (8 * b)) & 0xff);
        }
        return u'[' + QHostAddress(bytes).toString() + u']';
    }
    return {};
}

QString endpoint(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {};
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok, 16);
    const QString address = hexAddress(text.left(colon));
    if (!ok || address.isEmpty())
        return {};
    return address + u':' + QString::number(port);
}

QString stateName(QStringView code)
{
    static const QHash<QString, QString> names{
        {"01", "ESTABLISHED"}, {"02", "SYN_SENT"},   {"03", "SYN_RECEIVED"}, {"04", "FIN_WAIT_1"},
        {"05", "FIN_WAIT_2"},  {"06", "TIME_WAIT"},  {"07", "CLOSED"},       {"08", "CLOSE_WAIT"},
        {"09", "LAST_ACK"},    {"0A", "LISTENING"}, {"0B", "CLOSING"}};
    return names.value(code.toString().toUpper(), QStringLiteral("UNKNOWN"));
}

QString prefixMask(int bits)
{
    const quint32 mask = bits <= 0 ? 0 : bits >= 32 ? 0xffffffffu : ~((1u << (32 - bits)) - 1);
    return QHostAddress(mask).toString();
}

// Interface name → its first IPv4 address, from "ip -4 -o addr show".
QHash<QString, QString> addressesByInterface(const QString &ipAddrs)
{
    static const QRegularExpression row(QStringLiteral(R"(^\d+:\s+(\S+)\s+inet\s+(\d+\.\d+\.\d+\.\d+))"),
                                        QRegularExpression::MultilineOption);
    QHash<QString, QString> addresses;
    for (auto it = row.globalMatch(ipAddrs); it.hasNext();) {
        const auto match = it.next();
        if (!addresses.contains(match.captured(1)))
            addresses.insert(match.captured(1), match.captured(2));
    }
    return addresses;
}

QString wordAfter(const QStringList &words, const QString &key)
{
    const qsizetype at = words.indexOf(key);
    return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
}

// The program name of a helper image ("kv-ss-local.exe" -> "kv-ss-local"); empty when the
// image names no file of the proxy folder.
QString helperName(const QString &image)
{
    QString name = image;
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    if (name.isEmpty() || name.contains(u'/') || name == u"." || name == u"..")
        return {};
    return name;
}

bool isInterpreter(const QString &program)
{
    const QString name = QFileInfo(program).fileName();
    return name == u"sh" || name == u"bash" || name == u"dash" || name.startsWith(u"python");
}

// Built outside the coroutines: g++ 12 mishandles braced lists of literals across co_await.
Command ip(const QStringList &arguments)
{
    return {LinuxSystemTools::kIp, arguments};
}
Command ipRoutes() { return ip({"-4", "route", "show"}); }
Command ipAddrs() { return ip({"-4", "-o", "addr", "show"}); }
Command ipLinks() { return ip({"-o", "link", "show"}); }
Command ipDefaultRoutes() { return ip({"-4", "route", "show", "default"}); }
Command ipBypassRules() { return ip({"-4", "rule", "show", "priority", "87"}); }
Command ipBypassRoutes() { return ip({"-4", "route", "show", "table", "87"}); }
Command resolvectlFlush() { return {LinuxSystemTools::kResolvectl, {"flush-caches"}}; }

const QString kTunnelDevice = QStringLiteral("kivotun");
const QString kTunnelGateway = QStringLiteral("10.1.87.1");

// kv-netcfg argument vectors, built outside the coroutines (g++ 12 mishandles braced lists
// across co_await).
QStringList netcfgRoute(const QString &verb, const QString &destination, const QString &gateway)
{
    return {QStringLiteral("route"), verb, destination, gateway};
}
QStringList netcfgTunnel(const QString &verb, const QString &adapter, const QString &address, const QString &mask,
                         const QString &gateway)
{
    return {QStringLiteral("tunnel"), verb, adapter, address, mask, gateway};
}
QStringList netcfgDns(const QString &verb, const QString &adapter) { return {QStringLiteral("dns"), verb, adapter}; }
QStringList netcfgBypass(const QString &verb, const LinuxToolFormat::PhysicalLink &link)
{
    return {QStringLiteral("bypass"), verb, link.address, link.gateway, link.device};
}

// The rows of the tunnel's two halves through one gateway: the capture, as one default route.
QString captureGateway(const QStringList &lines)
{
    QString low;
    QString high;
    for (const QString &line : lines) {
        const QStringList words = line.simplified().split(u' ');
        if (words.first() == u"0.0.0.0/1")
            low = wordAfter(words, QStringLiteral("via"));
        else if (words.first() == u"128.0.0.0/1")
            high = wordAfter(words, QStringLiteral("via"));
    }
    return !low.isEmpty() && low == high ? low : QString();
}

} // namespace

namespace LinuxToolFormat {

QString netstatRows(const QString &procNetTcp, const QHash<QString, qint64> &pidByInode)
{
    QString rows;
    const QStringList lines = procNetTcp.split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() < 4 || !fields[0].endsWith(u':'))
            continue; // the header or a torn line
        const QString local = endpoint(fields[1]);
        const QString remote = endpoint(fields[2]);
        if (local.isEmpty() || remote.isEmpty())
            continue;
        const qint64 pid = fields.size() > 9 ? pidByInode.value(fields[9]) : 0;
        rows += QStringLiteral("  TCP    %1 %2 %3 %4\n")
                    .arg(local, -22)
                    .arg(remote, -22)
                    .arg(stateName(fields[3]), -15)
                    .arg(pid);
    }
    return rows;
}

QString routePrintRows(const QString &ipRoutes, const QString &ipAddrs)
{
    const auto addresses = addressesByInterface(ipAddrs);
    static const QRegularExpression destination(QStringLiteral(R"(^(\d+\.\d+\.\d+\.\d+)(?:/(\d+))?$)"));
    const QStringList lines = ipRoutes.split(u'\n', Qt::SkipEmptyParts);
    // The halves are more specific than any default route: they win whatever its metric.
    const QString capture = captureGateway(lines);
    QString rows;
    const auto row = [&rows](const QString &network, int bits, const QString &gateway, const QString &source,
                             const QString &metric) {
        // One arg() call: chained ones would expand a "%1" inside the words taken from the output.
        rows += QStringLiteral("%1 %2 %3 %4 %5\n")
                    .arg(network.rightJustified(17), prefixMask(bits).rightJustified(16),
                         (gateway.isEmpty() ? QStringLiteral("On-link") : gateway).rightJustified(16),
                         source.rightJustified(16), metric.rightJustified(6));
    };
    for (const QString &line : lines) {
        const QStringList words = line.simplified().split(u' ');
        QString network;
        int bits = 32;
        if (words.first() == u"default") {
            network = QStringLiteral("0.0.0.0");
            bits = 0;
        } else if (const auto match = destination.match(words.first()); match.hasMatch()) {
            network = match.captured(1);
            if (match.hasCaptured(2))
                bits = match.captured(2).toInt();
        } else {
            continue; // unreachable, blackhole and similar route types
        }
        const QString gateway = wordAfter(words, QStringLiteral("via"));
        QString source = wordAfter(words, QStringLiteral("src"));
        if (source.isEmpty())
            source = addresses.value(wordAfter(words, QStringLiteral("dev")));
        QString metric = wordAfter(words, QStringLiteral("metric"));
        if (metric.isEmpty())
            metric = QStringLiteral("0");
        if (bits == 0 && !capture.isEmpty())
            metric = QString::number(metric.toLongLong() + 1);
        row(network, bits, gateway, source, metric);
    }
    if (!capture.isEmpty())
        row(QStringLiteral("0.0.0.0"), 0, capture, addresses.value(kTunnelDevice), QStringLiteral("0"));
    return rows;
}

QString ipconfigSections(const QString &ipLinks, const QString &ipAddrs)
{
    const auto addresses = addressesByInterface(ipAddrs);
    static const QRegularExpression row(QStringLiteral(R"(^\d+:\s+([^:@\s]+))"), QRegularExpression::MultilineOption);
    QString sections = QStringLiteral("\nLinux IP Configuration\n\n");
    for (auto it = row.globalMatch(ipLinks); it.hasNext();) {
        const QString name = it.next().captured(1);
        sections += QStringLiteral("Unknown adapter %1:\n\n").arg(name);
        if (const QString address = addresses.value(name); !address.isEmpty())
            sections += QStringLiteral("   IPv4 Address. . . . . . . . . . . : %1\n").arg(address);
        sections += u'\n';
    }
    return sections;
}

std::optional<PhysicalLink> physicalLink(const QString &ipRoutes, const QString &ipAddrs)
{
    const auto addresses = addressesByInterface(ipAddrs);
    std::optional<PhysicalLink> best;
    qint64 bestMetric = 0;
    for (const QString &line : ipRoutes.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList words = line.simplified().split(u' ');
        if (words.first() != u"default")
            continue;
        const QString gateway = wordAfter(words, QStringLiteral("via"));
        const QString device = wordAfter(words, QStringLiteral("dev"));
        const qint64 metric = wordAfter(words, QStringLiteral("metric")).toLongLong();
        if (gateway.isEmpty() || device.isEmpty() || device == kTunnelDevice || !addresses.contains(device))
            continue;
        if (!best || metric < bestMetric) {
            best = PhysicalLink{addresses.value(device), gateway, device};
            bestMetric = metric;
        }
    }
    return best;
}

std::optional<PhysicalLink> bypassInForce(const QString &ipRules, const QString &bypassRoutes)
{
    static const QRegularExpression rule(QStringLiteral(R"(^87:\s+from (\d+\.\d+\.\d+\.\d+) lookup 87\s*$)"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression route(QStringLiteral(R"(^default via (\d+\.\d+\.\d+\.\d+) dev (\S+))"),
                                          QRegularExpression::MultilineOption);
    const auto ruleMatch = rule.match(ipRules);
    if (!ruleMatch.hasMatch())
        return std::nullopt;
    const auto routeMatch = route.match(bypassRoutes);
    // The device of a route that went with its device: any name serves to take the rule down.
    if (!routeMatch.hasMatch())
        return PhysicalLink{ruleMatch.captured(1), ruleMatch.captured(1), QStringLiteral("lo")};
    return PhysicalLink{ruleMatch.captured(1), routeMatch.captured(1), routeMatch.captured(2)};
}

} // namespace LinuxToolFormat

QString LinuxSystemTools::helperScratchDirectory()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && ::access(runtime.constData(), W_OK) == 0)
        return QString::fromLocal8Bit(runtime);
    return QStringLiteral("/tmp");
}

LinuxSystemTools::LinuxSystemTools(Shell &shell, ProxyFolder folder, QString procRoot, QString scratchDir,
                                   QString resolvedSocket)
    : m_shell(shell), m_folder(std::move(folder)), m_procRoot(std::move(procRoot)),
      m_scratchDir(std::move(scratchDir)), m_resolvedSocket(std::move(resolvedSocket))
{
}

Command LinuxSystemTools::netcfg(const QStringList &arguments) const
{
    return {m_folder.helper(kNetcfg), arguments};
}

QCoro::Task<int> LinuxSystemTools::runNetcfg(QStringList arguments)
{
    const int code = co_await m_shell._runShell(netcfg(arguments));
    if (code == kNetcfgNoPermission)
        qCWarning(lcNetcfg).noquote() << "kv-netcfg" << arguments.first() << arguments.at(1)
                                      << "lacks CAP_NET_ADMIN: run scripts/install-caps as root";
    else if (code != 0)
        qCWarning(lcNetcfg).noquote() << "kv-netcfg" << arguments.join(u' ') << "ended with" << code;
    co_return code;
}

bool LinuxSystemTools::resolvedRuns() const
{
    return QFileInfo::exists(m_resolvedSocket);
}

QHash<QString, qint64> LinuxSystemTools::socketOwners() const
{
    const QDir folder(m_folder.path());
    const auto parentHelper = [&](const QString &pid) -> qint64 {
        const QString stat = readText(m_procRoot + u'/' + pid + QStringLiteral("/stat"));
        const qsizetype close = stat.lastIndexOf(u')');
        const QString parent = close < 0 ? QString() : stat.mid(close + 2).section(u' ', 1, 1);
        const QString exe = QFileInfo(m_procRoot + u'/' + parent + QStringLiteral("/exe")).symLinkTarget();
        const bool helper = !exe.isEmpty() && QFileInfo(folder.filePath(QFileInfo(exe).fileName())).canonicalFilePath() == exe;
        return helper ? parent.toLongLong() : 0;
    };
    QHash<QString, qint64> owners;
    const QStringList entries = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QDir fds(m_procRoot + u'/' + entry + QStringLiteral("/fd"));
        qint64 reported = -1;
        for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = fd.symLinkTarget().section(u'/', -1);
            if (!target.startsWith(QStringLiteral("socket:[")))
                continue;
            if (reported < 0) {
                const qint64 helper = parentHelper(entry);
                reported = helper ? helper : pid;
            }
            owners.insert(target.mid(8).chopped(1), reported);
        }
    }
    return owners;
}

QCoro::Task<QString> LinuxSystemTools::tcpTable()
{
    const QHash<QString, qint64> owners = socketOwners();
    const QString rows = LinuxToolFormat::netstatRows(readText(m_procRoot + QStringLiteral("/net/tcp")), owners) +
                         LinuxToolFormat::netstatRows(readText(m_procRoot + QStringLiteral("/net/tcp6")), owners);
    if (rows.isEmpty())
        co_return QString();
    co_return QStringLiteral("\nActive Connections\n\n"
                             "  Proto  Local Address          Foreign Address        State           PID\n") +
        rows;
}

namespace {
// Whether a listener of that family can take the port on every address, bound as Qt's servers
// bind (SO_REUSEADDR). A family this machine lacks holds nothing.
bool canListenEverywhere(int family, quint16 port)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage storage {};
    socklen_t size;
    if (family == AF_INET) {
        auto *address = reinterpret_cast<sockaddr_in *>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(port);
        address->sin_addr.s_addr = htonl(INADDR_ANY);
        size = sizeof *address;
    } else {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        auto *address = reinterpret_cast<sockaddr_in6 *>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(port);
        address->sin6_addr = in6addr_any;
        size = sizeof *address;
    }
    const bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&storage), size) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return free;
}
} // namespace

QCoro::Task<std::function<bool(int port)>> LinuxSystemTools::portTaken()
{
    // A listener on any address of either family holds the port.
    co_return [](int port) {
        return !canListenEverywhere(AF_INET, quint16(port)) || !canListenEverywhere(AF_INET6, quint16(port));
    };
}

QList<qint64> LinuxSystemTools::helperProcesses(const QString &image) const
{
    const QString name = helperName(image);
    if (name.isEmpty())
        return {};
    const QFileInfo helper(QDir(m_folder.path()).filePath(name));
    const QString target = helper.exists() ? helper.canonicalFilePath() : helper.absoluteFilePath();
    const qint64 self = QCoreApplication::applicationPid();

    QList<qint64> matches;
    const QStringList entries = QDir(m_procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid == self)
            continue;
        const QString dir = m_procRoot + u'/' + entry;
        QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        exe.remove(QStringLiteral(" (deleted)"));
        bool ours = exe == target;
        if (!ours && isInterpreter(exe)) {
            // A script helper runs as "<interpreter> <script> ...".
            const QStringList argv = readText(dir + QStringLiteral("/cmdline")).split(QChar(u'\0'));
            if (argv.size() > 1 && !argv[1].isEmpty()) {
                const QString cwd = QFileInfo(dir + QStringLiteral("/cwd")).symLinkTarget();
                const QFileInfo script(QDir(cwd).filePath(argv[1]));
                ours = script.canonicalFilePath() == target;
            }
        }
        if (ours)
            matches << pid;
    }
    return matches;
}

int LinuxSystemTools::removeLeftovers(const QString &image) const
{
    const QString name = helperName(image);
    if (name.isEmpty())
        return 0;
    const QRegularExpression pattern(u'^' + QRegularExpression::escape(name) + QStringLiteral(R"(-(\d+)-)"));
    const QFileInfoList files = QDir(m_scratchDir).entryInfoList({name + QStringLiteral("-*")}, QDir::Files | QDir::Hidden);
    int removed = 0;
    for (const QFileInfo &file : files) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (!match.hasMatch() || file.isSymLink() || file.ownerId() != ::getuid())
            continue;
        const QString exe = QFileInfo(m_procRoot + u'/' + match.captured(1) + QStringLiteral("/exe")).symLinkTarget();
        if (QFileInfo(exe).fileName() == name)
            continue; // its writer still runs
        if (QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

QCoro::Task<int> LinuxSystemTools::killImage(QString image)
{
    QList<qint64> pids = helperProcesses(image);
    const int code = pids.isEmpty() ? kNothingKilled : 0;
    const auto alive = [this](qint64 pid) {
        const QString stat = readText(m_procRoot + u'/' + QString::number(pid) + QStringLiteral("/stat"));
        const qsizetype close = stat.lastIndexOf(u')');
        return close >= 0 && stat.mid(close + 2, 1) != u"Z";
    };
    // A polite end first (helpers remove their temporary files and children), then a forced
    // one. Either way the caller may rely on the processes being gone once this returns.
    static constexpr int kSignals[] = {SIGTERM, SIGKILL};
    for (const int signal : kSignals) {
        if (pids.isEmpty())
            break;
        for (qint64 pid : pids)
            ::kill(pid_t(pid), signal);
        for (int poll = 0; poll < kStopPolls && !pids.isEmpty(); ++poll) {
            co_await QCoro::sleepFor(kStopPollInterval);
            pids.removeIf([&](qint64 pid) { return !alive(pid); });
        }
    }
    removeLeftovers(image); // of a forced end just now, or of runs killed outright earlier
    co_return code;
}

QCoro::Task<QString> LinuxSystemTools::routeTable()
{
    const QString routes = co_await m_shell._runShellRet(ipRoutes());
    const QString addrs = co_await m_shell._runShellRet(ipAddrs());
    const QString rows = LinuxToolFormat::routePrintRows(routes, addrs);
    if (rows.isEmpty())
        co_return QString();
    co_return QStringLiteral("===========================================================================\n"
                             "IPv4 Route Table\n"
                             "===========================================================================\n"
                             "Active Routes:\n"
                             "Network Destination        Netmask          Gateway       Interface  Metric\n") +
        rows;
}

QCoro::Task<int> LinuxSystemTools::addRoute(QString destination, QString gateway)
{
    const QStringList arguments = netcfgRoute(QStringLiteral("add"), destination, gateway);
    co_return co_await runNetcfg(arguments);
}

QCoro::Task<int> LinuxSystemTools::deleteRoute(QString destination, QString gateway)
{
    if (destination != u"0.0.0.0" || gateway != kTunnelGateway) {
        const QStringList arguments = netcfgRoute(QStringLiteral("delete"), destination, gateway);
        co_return co_await runNetcfg(arguments);
    }
    const QStringList tunnel = netcfgTunnel(QStringLiteral("down"), kTunnelDevice, QStringLiteral("10.1.87.10"),
                                            QStringLiteral("255.255.255.0"), kTunnelGateway);
    const int code = co_await runNetcfg(tunnel);
    const QStringList dns = netcfgDns(QStringLiteral("down"), kTunnelDevice);
    co_await runNetcfg(dns);
    const QString rules = co_await m_shell._runShellRet(ipBypassRules());
    const QString routes = co_await m_shell._runShellRet(ipBypassRoutes());
    if (const auto link = LinuxToolFormat::bypassInForce(rules, routes)) {
        const QStringList bypass = netcfgBypass(QStringLiteral("down"), *link);
        co_await runNetcfg(bypass);
    }
    co_return code;
}

QCoro::Task<QString> LinuxSystemTools::adapters()
{
    const QString links = co_await m_shell._runShellRet(ipLinks());
    const QString addrs = co_await m_shell._runShellRet(ipAddrs());
    if (links.isEmpty())
        co_return QString();
    co_return LinuxToolFormat::ipconfigSections(links, addrs);
}

QCoro::Task<int> LinuxSystemTools::setAdapterAddress(QString adapter, QString address, QString mask, QString gateway,
                                                     int)
{
    // The physical way out before the capture hides it.
    const QString routes = co_await m_shell._runShellRet(ipDefaultRoutes());
    const QString addrs = co_await m_shell._runShellRet(ipAddrs());
    if (const auto link = LinuxToolFormat::physicalLink(routes, addrs)) {
        const QStringList bypass = netcfgBypass(QStringLiteral("up"), *link);
        if (co_await runNetcfg(bypass) != 0)
            co_return -1;
    }
    const QStringList tunnel = netcfgTunnel(QStringLiteral("up"), adapter, address, mask, gateway);
    co_return co_await runNetcfg(tunnel) == 0 ? 0 : -1;
}

QCoro::Task<int> LinuxSystemTools::setAdapterDns(QString adapter, QString)
{
    const QStringList dns = netcfgDns(QStringLiteral("up"), adapter);
    co_return co_await runNetcfg(dns) == 0 ? 0 : -1;
}

QCoro::Task<int> LinuxSystemTools::flushDns()
{
    if (!resolvedRuns())
        co_return 0;
    co_return co_await m_shell._runShell(resolvectlFlush());
}

QCoro::Task<QString> LinuxSystemTools::dnsCache()
{
    co_return QString();
}
