#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

// A desktop of the test's own, for sysproxy's desktop stores: a private HOME and configuration
// folder, and for GNOME a session bus whose dconf service writes there. The machine's real
// desktop settings are never reached. The process environment points at it while it lives, so
// helpers started meanwhile inherit it; the runtime directory is left to SystemProxySandbox.
class DesktopSession
{
public:
    // "GNOME" or "KDE".
    explicit DesktopSession(QString desktop);
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Empty when the session runs, else why not (a missing tool, a bus that did not start).
    const QString &failure() const { return m_failure; }

    // One proxy value as the desktop's own tool reads it. GNOME: "mode", "http.host" (a key of
    // org.gnome.system.proxy or of a child schema), printed as gsettings prints it. KDE: a key
    // of the "Proxy Settings" group of kioslaverc.
    QString value(const QString &name) const;
    // Every proxy value of the desktop, one per line.
    QString proxySettings() const;
    // gsettings on this session's bus; its standard output.
    QString gsettings(const QStringList &arguments) const;

private:
    QString run(const QString &program, const QStringList &arguments) const;
    void startBus();

    QString m_desktop;
    QString m_failure;
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QString m_kreadconfig;
    std::unique_ptr<QProcess> m_bus;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_previous; // the variables it replaced
};
