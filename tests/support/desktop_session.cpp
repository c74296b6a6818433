#include "desktop_session.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const QString kSchema = QStringLiteral("org.gnome.system.proxy");
const QStringList kKdeKeys{"ProxyType", "httpProxy", "httpsProxy", "NoProxyFor", "Proxy Config Script"};

QString firstTool(const QStringList &names)
{
    for (const QString &name : names)
        if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty())
            return path;
    return {};
}

} // namespace

DesktopSession::DesktopSession(QString desktop) : m_desktop(std::move(desktop))
{
    const QString config = m_home.filePath(QStringLiteral(".config"));
    QDir().mkpath(config);
    QList<QPair<QByteArray, QByteArray>> variables{
        {"HOME", m_home.path().toLocal8Bit()},
        {"XDG_CONFIG_HOME", config.toLocal8Bit()},
        {"XDG_CURRENT_DESKTOP", m_desktop.toLocal8Bit()},
        {"GSETTINGS_BACKEND", "dconf"},
        {"DBUS_SESSION_BUS_ADDRESS", ""},
    };
    for (const auto &[name, value] : variables)
        m_previous.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    for (const auto &[name, value] : variables)
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value);
    m_environment = QProcessEnvironment::systemEnvironment();

    if (m_desktop == u"KDE") {
        m_kreadconfig = firstTool({"kreadconfig6", "kreadconfig5"});
        if (firstTool({"kwriteconfig6", "kwriteconfig5"}).isEmpty() || m_kreadconfig.isEmpty())
            m_failure = QStringLiteral("neither kwriteconfig6 nor kwriteconfig5 with its kreadconfig is installed");
        return;
    }
    for (const char *tool : {"dbus-daemon", "gsettings"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            m_failure = QStringLiteral("%1 is not installed").arg(tool);
    if (m_failure.isEmpty())
        startBus();
    if (m_failure.isEmpty() && run(QStringLiteral("gsettings"), {"list-schemas"}).split(u'\n').indexOf(kSchema) < 0)
        m_failure = QStringLiteral("the schema %1 is not installed").arg(kSchema);
}

DesktopSession::~DesktopSession()
{
    if (m_bus) {
        m_bus->terminate();
        m_bus->waitForFinished(3000);
    }
    for (const auto &[name, value] : m_previous)
        value ? qputenv(name, *value) : qunsetenv(name);
}

// A session bus of its own: dconf-service is activated by it with the private folders.
void DesktopSession::startBus()
{
    m_bus = std::make_unique<QProcess>();
    m_bus->setProcessEnvironment(m_environment);
    m_bus->setStandardErrorFile(QProcess::nullDevice()); // warnings about limits it may not raise
    m_bus->start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    while (!m_bus->canReadLine() && m_bus->waitForReadyRead(5000)) {
    }
    const QByteArray address = m_bus->readLine().trimmed();
    if (address.isEmpty()) {
        m_failure = QStringLiteral("dbus-daemon did not start: ") + m_bus->errorString();
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLocal8Bit(address));
}

QString DesktopSession::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString DesktopSession::gsettings(const QStringList &arguments) const
{
    return run(QStringLiteral("gsettings"), arguments);
}

QString DesktopSession::value(const QString &name) const
{
    QString text;
    if (m_desktop == u"KDE") {
        text = run(m_kreadconfig, {"--file", "kioslaverc", "--group", "Proxy Settings", "--key", name});
    } else {
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString schema = dot < 0 ? kSchema : kSchema + u'.' + name.left(dot);
        text = gsettings({"get", schema, name.mid(dot + 1)});
    }
    return text.endsWith(u'\n') ? text.chopped(1) : text;
}

QString DesktopSession::proxySettings() const
{
    if (m_desktop != u"KDE")
        return gsettings({"list-recursively", kSchema});
    QString settings;
    for (const QString &key : kKdeKeys)
        settings += key + u'=' + value(key) + u'\n';
    return settings;
}
