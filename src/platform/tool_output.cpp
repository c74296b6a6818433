#include "platform/tool_output.h"

#include <QRegularExpression>

namespace ToolOutput {

bool mentionsPort(const QString &netstat, int port)
{
    return netstat.contains(u':' + QString::number(port));
}

bool listensOn(const QString &netstat, int port)
{
    return netstat.contains(u':' + QString::number(port) + u' ');
}

namespace {
const QString kAddress = QStringLiteral(R"((?<defR>\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}))");

std::optional<QString> firstAddress(const QString &text, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(u"defR");
}
} // namespace

std::optional<QString> defaultGateway(const QString &routePrint)
{
    static const QRegularExpression pattern(QStringLiteral(R"(0\.0\.0\.0.*?0\.0\.0\.0.*?)") + kAddress);
    return firstAddress(routePrint, pattern);
}

std::optional<QString> defaultRouteInterface(const QString &routePrint, const QString &gateway)
{
    // The gateway always comes from defaultGateway, digits and dots only.
    const QRegularExpression pattern(QStringLiteral(R"(0\.0\.0\.0.*?0\.0\.0\.0.*?)") + gateway + QStringLiteral(".*?") + kAddress);
    return firstAddress(routePrint, pattern);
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
