#include "proxy/server/http_header.h"

#include <QRegularExpression>
#include <QString>

HeaderBuffer::Status HeaderBuffer::append(const QByteArray &bytes)
{
    if (m_headerEnd >= 0)
        return Status::complete;
    const qsizetype searchFrom = qMax<qsizetype>(0, m_bytes.size() - 3);
    m_bytes.append(bytes);
    const qsizetype blankLine = m_bytes.indexOf("\r\n\r\n", searchFrom);
    if (blankLine >= 0 && blankLine + 4 <= kMaxHeaderSize) {
        m_headerEnd = blankLine + 4;
        return Status::complete;
    }
    if (blankLine >= 0 || m_bytes.size() > kMaxHeaderSize) {
        m_bytes.clear();
        return Status::tooLarge;
    }
    return Status::incomplete;
}

namespace {
// "scheme://authority/path?query#fragment" → "/path?query" (the target an origin expects).
QString originForm(const QString &uri)
{
    const qsizetype schemeEnd = uri.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return uri;
    qsizetype start = schemeEnd + 3;
    while (start < uri.size() && !QStringLiteral("/?#").contains(uri.at(start)))
        ++start;
    QString rest = uri.mid(start);
    rest.truncate(rest.indexOf(QLatin1Char('#')) < 0 ? rest.size() : rest.indexOf(QLatin1Char('#')));
    const qsizetype queryStart = rest.indexOf(QLatin1Char('?'));
    QString path = queryStart < 0 ? rest : rest.left(queryStart);
    const QString query = queryStart < 0 ? QString() : rest.mid(queryStart + 1);
    if (path.isEmpty())
        path = QStringLiteral("/");
    return query.isEmpty() ? path : path + QLatin1Char('?') + query;
}
}

QByteArray rewriteHttpHeader(const QByteArray &header)
{
    // Latin-1 maps every byte to one character and back, so header bytes outside the
    // rewritten parts reach the origin exactly as the client sent them.
    QString text = QString::fromLatin1(header);
    static const QRegularExpression requestStart(QStringLiteral("^(\\S+) (\\S+)"));
    const QRegularExpressionMatch start = requestStart.match(text);
    if (start.hasMatch())
        text.replace(0, start.capturedLength(0), start.captured(1) + QLatin1Char(' ') + originForm(start.captured(2)));

    static const QRegularExpression proxyConnection(QStringLiteral("Proxy-Connection"),
                                                    QRegularExpression::CaseInsensitiveOption);
    text.replace(proxyConnection, QStringLiteral("Connection"));
    static const QRegularExpression connection(QStringLiteral("Connection: (\\S+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    text.replace(connection, QStringLiteral("Connection: close"));
    if (!text.contains(QLatin1String("Connection: close"))) {
        const qsizetype blankLine = text.indexOf(QLatin1String("\r\n\r\n"));
        if (blankLine >= 0)
            text.replace(blankLine, 4, QStringLiteral("\r\nConnection: close\r\n\r\n"));
    }
    return text.toLatin1();
}
