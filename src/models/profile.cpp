#include "models/profile.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

namespace {

constexpr QStringView kPrefix{u"ssr://"};
// Links renewed before they run out must live longer than this.
constexpr qint64 kRenewableLifetime = 2100;
constexpr qint64 kRenewWindow = 30;

// base64url or standard base64, padding optional; bytes become characters one to one.
std::optional<QString> decodeField(const QString &text)
{
    QByteArray encoded = text.toLatin1(); // characters outside Latin-1 become '?', which never decodes
    if (const qsizetype rest = encoded.size() % 4)
        encoded.append(4 - rest, '=');
    encoded.replace('-', '+').replace('_', '/');
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QString::fromLatin1(*decoded);
}

// "+" reads as a space, percent-escapes are decoded; a later key wins over an earlier one.
QHash<QString, QString> parseQuery(QStringView query)
{
    const auto decode = [](QStringView part) {
        QByteArray bytes = part.toLatin1();
        bytes.replace('+', ' ');
        return QString::fromLatin1(QByteArray::fromPercentEncoding(bytes));
    };
    QHash<QString, QString> values;
    for (QStringView pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0)
            values.insert(decode(pair), QString());
        else
            values.insert(decode(pair.left(eq)), decode(pair.mid(eq + 1)));
    }
    return values;
}

std::optional<QString> decodedParam(const QHash<QString, QString> &query, const QString &key, const QString &fallback)
{
    const auto it = query.constFind(key);
    if (it == query.constEnd())
        return fallback;
    return decodeField(*it);
}

} // namespace

std::optional<Profile> Profile::parse(const QString &link, MonotonicClock clock)
{
    if (!link.startsWith(kPrefix))
        return std::nullopt;
    const auto body = decodeField(link.mid(kPrefix.size()));
    if (!body)
        return std::nullopt;
    const QStringList pieces = body->split(u'/');
    if (pieces.size() != 2)
        return std::nullopt;
    const QStringList fields = pieces[0].split(u':');
    if (fields.size() != 6)
        return std::nullopt;
    const auto password = decodeField(fields[5]);
    if (!password)
        return std::nullopt;

    const auto query = parseQuery(QStringView(pieces[1]).mid(1));
    const auto protoparam = decodedParam(query, QStringLiteral("protoparam"), QString());
    const auto obfsparam = decodedParam(query, QStringLiteral("obfsparam"), QString());
    const auto remark = decodedParam(query, QStringLiteral("remark"), QStringLiteral("DEFAULT"));
    const auto duration = decodedParam(query, QStringLiteral("duration"), QStringLiteral("0"));
    if (!protoparam || !obfsparam || !remark || !duration)
        return std::nullopt;
    bool numeric = false;
    const qint64 lifetime = duration->toLongLong(&numeric);
    if (!numeric)
        return std::nullopt;

    return Profile(link, fields[0], fields[1], fields[3], *password, fields[2], *protoparam, fields[4], *obfsparam,
                   lifetime, std::move(clock));
}

Profile::Profile(QString uri, QString server, QString port, QString method, QString password, QString protocol,
                 QString protoparam, QString obfs, QString obfsparam, qint64 lifetime, MonotonicClock clock)
    : m_uri(std::move(uri)), m_server(std::move(server)), m_port(std::move(port)), m_method(std::move(method)),
      m_password(std::move(password)), m_protocol(std::move(protocol)), m_protoparam(std::move(protoparam)),
      m_obfs(std::move(obfs)), m_obfsparam(std::move(obfsparam)), m_lifetime(lifetime), m_clock(std::move(clock))
{
    if (m_lifetime > 0)
        m_startedAtMs = m_clock();
}

qint64 Profile::duration() const
{
    if (!m_startedAtMs)
        return -1;
    const qint64 elapsedSeconds = (m_clock() - *m_startedAtMs) / 1000;
    return qMax<qint64>(0, m_lifetime - elapsedSeconds);
}

bool Profile::reconnect() const
{
    const qint64 left = duration();
    return m_lifetime > kRenewableLifetime && left > 0 && left < kRenewWindow;
}
