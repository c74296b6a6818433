// The Linux facts behind the tool listings: /proc/net/tcp rows and the "ip" outputs, turned into
// the Windows shapes that the connection modes read. Any text gives rows of those shapes.
#include "platform/linux_system_tools.h"
#include "platform/tool_output.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

namespace {
void checkRows(const QString &rows, const QRegularExpression &shape)
{
    for (const QString &row : ToolOutput::splitLines(rows)) {
        if (!shape.match(row).hasMatch())
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // /proc is read as Latin-1; "ip" answers through the shell as local 8-bit text. A NUL byte
    // separates the first "ip" output (routes or links) from the second (addresses).
    static const QRegularExpression netstatRow(QStringLiteral(R"(^  TCP    \S+:\d+ +\S+:\d+ +[A-Z_0-9]+ +0$)"));
    const QString netstat = LinuxToolFormat::netstatRows(QString::fromLatin1(bytes));
    checkRows(netstat, netstatRow);

    const qsizetype split = bytes.indexOf('\0');
    const QString first = QString::fromLocal8Bit(split < 0 ? bytes : bytes.left(split));
    const QString addrs = split < 0 ? QString() : QString::fromLocal8Bit(bytes.mid(split + 1));
    static const QRegularExpression routeRow(
        QStringLiteral(R"(^ *\d+\.\d+\.\d+\.\d+ +\d+\.\d+\.\d+\.\d+ +\S+ +\S* +\S+$)"));
    const QString routes = LinuxToolFormat::routePrintRows(first, addrs);
    checkRows(routes, routeRow);
    (void)ToolOutput::defaultGateway(routes, QString());

    const QString ipconfig = LinuxToolFormat::ipconfigSections(first, addrs);
    if (!ipconfig.startsWith(QStringLiteral("\nLinux IP Configuration\n\n")))
        std::abort();
    return 0;
}
