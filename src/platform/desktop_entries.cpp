#include "platform/desktop_entries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>

namespace {

// A string value with its escapes (\s \n \t \r \\) resolved.
QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += u' '; break;
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case '\\': out += u'\\'; break;
        default: out += c; out += next; break;
        }
    }
    return out;
}

// The keys of the [Desktop Entry] group.
QHash<QString, QString> readEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    QTextStream in(&file);
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inEntry || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!keys.contains(key))
            keys.insert(key, unescape(line.mid(eq + 1).trimmed()));
    }
    return keys;
}

// The arguments of an Exec value: separated by spaces, double quotes group, and inside them
// a backslash takes the next character as it is.
QStringList splitArguments(const QString &exec)
{
    QStringList args;
    QString current;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                current += exec.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c.isSpace()) {
            if (any || !current.isEmpty())
                args.append(current);
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        args.append(current);
    return args;
}

// "%%" is a percent sign; every other field code (%f, %U, %i, ...) stands for something the
// launcher fills in and goes.
QString withoutFieldCodes(const QString &arg)
{
    QString out;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg.at(i) != u'%') {
            out += arg.at(i);
        } else if (i + 1 < arg.size()) {
            if (arg.at(++i) == u'%')
                out += u'%';
        }
    }
    return out;
}

bool isTrue(const QHash<QString, QString> &keys, const QString &key)
{
    return keys.value(key).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// The name in the interface's language where the entry has one.
QString localName(const QHash<QString, QString> &keys)
{
    const QLocale locale;
    QStringList candidates{locale.name()};
    if (locale.language() == QLocale::Chinese && locale.script() == QLocale::TraditionalHanScript)
        candidates << QStringLiteral("zh_TW") << QStringLiteral("zh_Hant");
    candidates << QLocale::languageToCode(locale.language());
    for (const QString &candidate : std::as_const(candidates)) {
        const QString name = keys.value(QStringLiteral("Name[%1]").arg(candidate));
        if (!name.isEmpty())
            return name;
    }
    return keys.value(QStringLiteral("Name"));
}

} // namespace

DesktopEntries::DesktopEntries(QStringList dataDirs)
    : m_dataDirs(dataDirs.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)
                                    : std::move(dataDirs))
{
}

QString DesktopEntries::programOf(const QString &exec)
{
    QStringList args = splitArguments(exec);
    for (QString &arg : args)
        arg = withoutFieldCodes(arg);
    args.removeAll(QString());
    qsizetype first = 0;
    if (!args.isEmpty() && QFileInfo(args.first()).fileName() == QLatin1String("env")) {
        first = 1;
        while (first < args.size() && (args.at(first).contains(u'=') || args.at(first).startsWith(u'-')))
            ++first;
    }
    return first < args.size() ? args.at(first) : QString();
}

QString DesktopEntries::resolveProgram(const QString &program)
{
    if (program.isEmpty())
        return {};
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isAbsolute() && info.isFile() && info.isExecutable() ? QDir::cleanPath(program) : QString();
    }
    return QStandardPaths::findExecutable(program);
}

QString DesktopEntries::iconFile(const QString &icon) const
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();
    // Bitmaps first: they need no image plugin.
    QStringList candidates;
    for (const QString &dir : m_dataDirs) {
        for (const char *size : {"48x48", "64x64", "32x32", "128x128", "256x256"})
            candidates << QStringLiteral("%1/icons/hicolor/%2/apps/%3.png").arg(dir, QLatin1String(size), icon);
    }
    for (const QString &dir : m_dataDirs)
        candidates << QStringLiteral("%1/pixmaps/%2.png").arg(dir, icon) << QStringLiteral("%1/pixmaps/%2.xpm").arg(dir, icon);
    for (const QString &dir : m_dataDirs)
        candidates << QStringLiteral("%1/icons/hicolor/scalable/apps/%2.svg").arg(dir, icon)
                   << QStringLiteral("%1/pixmaps/%2.svg").arg(dir, icon);
    const auto found = std::find_if(candidates.cbegin(), candidates.cend(), [](const QString &path) { return QFileInfo::exists(path); });
    return found != candidates.cend() ? *found : QString();
}

QList<ProxyApp> DesktopEntries::applications() const
{
    QList<ProxyApp> apps;
    QSet<QString> seenEntries; // an entry of an earlier directory hides those of the same id after it
    QSet<QString> seenPrograms;
    for (const QString &dataDir : m_dataDirs) {
        const QDir root(dataDir + QStringLiteral("/applications"));
        if (!root.exists())
            continue;
        QStringList files;
        QDirIterator it(root.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        files.sort();
        for (const QString &file : std::as_const(files)) {
            const QString id = root.relativeFilePath(file).replace(u'/', u'-');
            if (seenEntries.contains(id))
                continue;
            seenEntries.insert(id);
            const QHash<QString, QString> keys = readEntry(file);
            if (keys.value(QStringLiteral("Type")) != QLatin1String("Application") ||
                isTrue(keys, QStringLiteral("NoDisplay")) || isTrue(keys, QStringLiteral("Hidden")))
                continue;
            const QString tryExec = keys.value(QStringLiteral("TryExec"));
            if (!tryExec.isEmpty() && resolveProgram(tryExec).isEmpty())
                continue;
            const QString program = resolveProgram(programOf(keys.value(QStringLiteral("Exec"))));
            const QString name = localName(keys);
            if (program.isEmpty() || name.isEmpty() || seenPrograms.contains(program))
                continue;
            seenPrograms.insert(program);
            apps.append(ProxyApp{program, name, iconFile(keys.value(QStringLiteral("Icon"))), false});
        }
    }
    std::stable_sort(apps.begin(), apps.end(), [](const ProxyApp &a, const ProxyApp &b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return apps;
}
