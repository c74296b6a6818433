#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// Readers for the outputs of the system tools and of "sysproxy query". Any text, however
// malformed, gives an answer; none of them throws.
namespace ToolOutput {

// The port occurs after a colon anywhere in a "netstat -aon -p tcp" listing (taken as busy).
bool mentionsPort(const QString &netstat, int port);
// The listing shows the port as ":" + port + " " (a local client is listening).
bool listensOn(const QString &netstat, int port);

// The gateway of the IPv4 default route in a "route print -4" listing.
std::optional<QString> defaultGateway(const QString &routePrint);
// The local interface address on the default route through gateway.
std::optional<QString> defaultRouteInterface(const QString &routePrint, const QString &gateway);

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
