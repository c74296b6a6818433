#include "models/smart_url_file.h"

#include "models/smart_url.h"

#include <QDir>
#include <QFile>

QString SmartUrlFile::path(const QString &directory, int strategy)
{
    return QDir(directory).filePath(QStringLiteral("user_gfw_%1.txt").arg(strategy));
}

SmartUrlFile::Contents SmartUrlFile::parse(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    Contents contents;
    if (lines.isEmpty())
        return contents;
    const QString &first = lines.constFirst();
    if (!first.contains(QLatin1String("(^|\\.)")) && !first.contains(QLatin1String("\","))) {
        contents.dropped = lines;
        return contents;
    }
    for (const QString &line : std::as_const(lines)) {
        QString domain = line;
        domain.remove(u'"').remove(u',');
        domain = domain.trimmed();
        if (SmartUrl::isRuleText(domain))
            contents.domains.append(domain);
        else
            contents.dropped.append(line);
    }
    return contents;
}

SmartUrlFile::Contents SmartUrlFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

QByteArray SmartUrlFile::format(const QStringList &domains)
{
    QByteArray bytes;
    for (const QString &domain : domains)
        bytes += '"' + domain.toUtf8() + "\",\r\n";
    return bytes;
}
