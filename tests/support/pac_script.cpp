#include "pac_script.h"

#include <QJSEngine>

namespace {
const char *const kPacShim = R"(
function isPlainHostName(host) { return host.indexOf(".") < 0; }
function dnsDomainIs(host, domain) { return host.length >= domain.length && host.substring(host.length - domain.length) === domain; }
function shExpMatch(text, pattern) {
  var re = new RegExp("^" + pattern.replace(/[.+^${}()|[\]\\]/g, "\\$&").replace(/\*/g, ".*").replace(/\?/g, ".") + "$");
  return re.test(text);
}
function isInNet() { return false; }
function dnsResolve() { return null; }
function myIpAddress() { return "127.0.0.1"; }
)";
} // namespace

QString findProxyForHost(const QString &script, const QString &host)
{
    QJSEngine engine;
    engine.evaluate(QString::fromLatin1(kPacShim));
    const QJSValue loaded = engine.evaluate(script);
    if (loaded.isError())
        return QStringLiteral("script error: ") + loaded.toString();
    const QJSValue result = engine.globalObject()
                                .property(QStringLiteral("FindProxyForURL"))
                                .call({QStringLiteral("https://%1/").arg(host), host});
    return result.isError() ? QStringLiteral("call error: ") + result.toString() : result.toString();
}
