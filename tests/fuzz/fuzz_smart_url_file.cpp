// Rule files may be edited by hand or left by older versions: any bytes must give rules that
// are rule text, written back unchanged, and a PAC script that a JavaScript engine accepts.
#include "models/smart_url.h"
#include "models/smart_url_file.h"
#include "proxy/server/pac_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <cstddef>
#include <cstdint>

namespace {
const QString &pacTemplate()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/assets/acls/gfwlist.pac"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

QJSEngine &engine()
{
    static int argc = 1;
    static char name[] = "fuzz_smart_url_file";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    static QJSEngine js;
    return js;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const SmartUrlFile::Contents contents = SmartUrlFile::parse(bytes);
    for (const QString &domain : contents.domains) {
        if (!SmartUrl::isRuleText(domain))
            __builtin_trap();
    }
    const QByteArray written = SmartUrlFile::format(contents.domains);
    const SmartUrlFile::Contents again = SmartUrlFile::parse(written);
    if (again.domains != contents.domains || !again.dropped.isEmpty())
        __builtin_trap();

    if (pacTemplate().isEmpty())
        __builtin_trap();
    const QString list = QString::fromUtf8(written);
    const QString script = PacServer::render(pacTemplate(), 1080, list, list);
    // Wrapped in a function so that nothing runs: only the syntax is checked.
    const QJSValue parsed = engine().evaluate(QStringLiteral("(function () {\n") + script + QStringLiteral("\n})"));
    if (parsed.isError())
        __builtin_trap();
    return 0;
}
