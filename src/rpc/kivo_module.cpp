#include "rpc/kivo_module.h"

#include "util/app_info.h"

#include <QUrl>

namespace {
// Fully escaped, so that "+" or "&" in a token reach the server as themselves.
void add(QUrlQuery &query, const QString &name, const QString &value)
{
    query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}
} // namespace

KivoModule::KivoModule(const KivoRpcContext &context, QString module, std::optional<QString> version)
    : JrpcModule(context.jrpc, std::move(module), std::move(version)), m_appInfo(context.appInfo),
      m_session(context.session)
{
}

QUrlQuery KivoModule::queryParams(bool auth) const
{
    QUrlQuery query;
    add(query, QStringLiteral("version"), m_appInfo.version());
    add(query, QStringLiteral("version_code"), m_appInfo.versionCode());
    add(query, QStringLiteral("os"), m_appInfo.os());
    add(query, QStringLiteral("os_version"), m_appInfo.osVersion());
    add(query, QStringLiteral("manufacturer"), m_appInfo.manufacturer());
    add(query, QStringLiteral("model"), m_appInfo.model());
    add(query, QStringLiteral("channel"), QString::number(m_appInfo.channel()));
    add(query, QStringLiteral("channel_type"), QString::number(m_appInfo.channelType()));
    const QString udid = m_appInfo.udid();
    if (!udid.isEmpty() || auth)
        add(query, QStringLiteral("udid"), udid.isEmpty() ? QStringLiteral("0") : udid);
    if (auth) {
        const QString token = m_session.token ? m_session.token() : QString();
        const bool signedIn = !token.isEmpty();
        add(query, QStringLiteral("id"), QString::number(signedIn && m_session.id ? m_session.id() : 0));
        add(query, QStringLiteral("token"), signedIn ? token : QStringLiteral("0"));
    }
    return query;
}
