#include "platform/tool_output.h"

#include <QRegularExpression>

namespace ToolOutput {

bool mentionsPort(const QString &netstat, int port)
{
    return netstat.contains(u':' + QString::number(port));
}

namespace {

bool isIpv4(const QString &text)
{
    static const QRegularExpression dotted(QStringLiteral(R"(^\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}$)"));
    return dotted.match(text).hasMatch();
}

QStringList columns(const QString &line)
{
    static const QRegularExpression space(QStringLiteral(R"(\s+)"));
    return line.split(space, Qt::SkipEmptyParts);
}

bool isDefault(const RouteRow &row)
{
    return row.destination == u"0.0.0.0" && row.netmask == u"0.0.0.0";
}

} // namespace

QList<qint64> listenerPids(const QString &netstat, int port)
{
    const QString suffix = u':' + QString::number(port);
    QList<qint64> pids;
    for (const QString &line : splitLines(netstat)) {
        const QStringList fields = columns(line);
        if (fields.size() != 5 || fields[0] != u"TCP" || !fields[1].endsWith(suffix))
            continue;
        const QString &foreign = fields[2];
        const bool anyPeer = foreign == u"0.0.0.0:0" || foreign == u"[::]:0";
        bool numeric = false;
        const qint64 pid = fields[4].toLongLong(&numeric);
        if (numeric && (fields[3] == u"LISTENING" || anyPeer))
            pids << pid;
    }
    return pids;
}

QList<RouteRow> routeRows(const QString &routePrint)
{
    QList<RouteRow> rows;
    for (const QString &line : splitLines(routePrint)) {
        const QStringList fields = columns(line);
        if (fields.size() != 5 || !isIpv4(fields[0]) || !isIpv4(fields[1]) || !isIpv4(fields[3]))
            continue;
        if (!isIpv4(fields[2]) && fields[2] != u"On-link")
            continue;
        bool numeric = false;
        const int metric = fields[4].toInt(&numeric);
        if (numeric)
            rows << RouteRow{fields[0], fields[1], fields[2], fields[3], metric};
    }
    return rows;
}

std::optional<QString> defaultGateway(const QString &routePrint, const QString &skip)
{
    for (const RouteRow &row : routeRows(routePrint)) {
        if (isDefault(row) && isIpv4(row.gateway) && row.gateway != skip)
            return row.gateway;
    }
    return std::nullopt;
}

std::optional<QString> defaultRouteInterface(const QString &routePrint, const QString &gateway)
{
    for (const RouteRow &row : routeRows(routePrint)) {
        if (isDefault(row) && row.gateway == gateway)
            return row.interfaceAddress;
    }
    return std::nullopt;
}

std::optional<QString> bestDefaultGateway(const QString &routePrint)
{
    std::optional<RouteRow> best;
    bool tie = false;
    for (const RouteRow &row : routeRows(routePrint)) {
        if (!isDefault(row))
            continue;
        if (!best || row.metric < best->metric) {
            best = row;
            tie = false;
        } else if (row.metric == best->metric && row.gateway != best->gateway) {
            tie = true;
        }
    }
    if (!best || tie)
        return std::nullopt;
    return best->gateway;
}

QStringList hostRouteGateways(const QString &routePrint, const QString &destination)
{
    QStringList gateways;
    for (const RouteRow &row : routeRows(routePrint)) {
        if (row.destination == destination && row.netmask == u"255.255.255.255")
            gateways << row.gateway;
    }
    return gateways;
}

bool listsAdapter(const QString &ipconfig, const QString &adapter)
{
    return ipconfig.contains(adapter);
}

bool listsImage(const QString &tasklist, const QString &image)
{
    return tasklist.contains(image);
}

QStringList splitLines(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<int> SysproxyStatus::flag() const
{
    if (lines.isEmpty())
        return std::nullopt;
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
    if (!decimal.match(lines.first()).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = lines.first().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString SysproxyStatus::server() const
{
    return lines.size() > 1 ? lines[1].trimmed() : QString();
}

QString SysproxyStatus::bypass() const
{
    return lines.size() > 2 ? lines[2].trimmed() : QString();
}

QString SysproxyStatus::pacAddress() const
{
    return lines.size() > 3 ? lines[3].trimmed() : QString();
}

SysproxyStatus parseSysproxyQuery(QString output)
{
    output.remove(QChar(u'\0'));
    return {splitLines(output)};
}

} // namespace ToolOutput
