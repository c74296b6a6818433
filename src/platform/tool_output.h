#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Readers for the outputs of the system tools and of "sysproxy query". Any text, however
// malformed, gives an answer; none of them throws.
namespace ToolOutput {

// The port occurs after a colon anywhere in a "netstat -aon -p tcp" listing (taken as busy).
bool mentionsPort(const QString &netstat, int port);
// The process ids of the rows listening on the port. A listening row has the port in its local
// address and the state LISTENING, or, where Windows translates the state, the foreign address
// of any port 0; a row with the port only as its foreign address is a connection elsewhere.
QList<qint64> listenerPids(const QString &netstat, int port);

// One row of the active routes of a "route print -4" listing.
struct RouteRow
{
    QString destination;
    QString netmask;
    QString gateway; // an IPv4 address or "On-link"
    QString interfaceAddress;
    int metric = 0;
};
// The active routes; persistent-route rows (four columns) and other lines are left out.
QList<RouteRow> routeRows(const QString &routePrint);
// The gateway of the first IPv4 default route that goes through another gateway than skip (a
// default of our own tunnel, left by a crash, may be listed first).
std::optional<QString> defaultGateway(const QString &routePrint, const QString &skip);
// The local interface address on the first default route through exactly that gateway.
std::optional<QString> defaultRouteInterface(const QString &routePrint, const QString &gateway);
// The gateway of the default route that wins (the lowest metric); none when there is no default
// route or routes through different gateways share the lowest metric.
std::optional<QString> bestDefaultGateway(const QString &routePrint);
// The gateways of the host routes (mask 255.255.255.255) to destination.
QStringList hostRouteGateways(const QString &routePrint, const QString &destination);

// An adapter name appears in an "ipconfig" listing.
bool listsAdapter(const QString &ipconfig, const QString &adapter);
// An image name appears in a "tasklist" listing.
bool listsImage(const QString &tasklist, const QString &image);

// Lines of a text: "\r\n", "\n" and "\r" end a line; a final line end opens no empty line.
QStringList splitLines(const QString &text);

// "sysproxy query": flag, proxy server, bypass list and PAC address, one per line; NUL
// characters are ignored.
struct SysproxyStatus
{
    QStringList lines;
    bool complete() const { return lines.size() >= 4; }
    // The proxy-type flag; none when the first line is not a decimal integer.
    std::optional<int> flag() const;
    // Lines 2, 3 and 4 with surrounding spaces and CRs removed.
    QString server() const;
    QString bypass() const;
    QString pacAddress() const;
};
SysproxyStatus parseSysproxyQuery(QString output);

} // namespace ToolOutput
