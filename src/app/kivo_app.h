#pragma once
#include "app/startup_controller.h"

#include <QObject>
#include <memory>

class QQmlApplicationEngine;
class Router;
class AppAlertDialog;
class Clipboard;
class NoticeMessenger;
class ServiceRegistry;
class Theme;
class UrlOpener;
class UrlLauncher;

// The application root: theme, locale, navigation and the QML objects every screen reaches.
class KivoApp : public QObject
{
    Q_OBJECT
public:
    KivoApp(ServiceRegistry &registry, std::unique_ptr<UrlLauncher> launcher, QObject *parent = nullptr);
    ~KivoApp() override;

    // Sets the process-wide look (font, locale); call before any window exists.
    static void prepareApplication();
    // The QML types of the common widgets (also used by the QML tests).
    static void registerWidgetTypes();
    // Where the start-up screen reads the client identity and the session.
    static StartupController::Sources startupSources(ServiceRegistry &registry);

    // Loads the main window and opens the initial route. Returns false when QML failed to load.
    bool load(QQmlApplicationEngine &engine);

    Router &router() { return *m_router; }
    Theme &theme() { return *m_theme; }

private:
    ServiceRegistry &m_registry;
    std::unique_ptr<UrlLauncher> m_launcher;
    Router *m_router;
    Theme *m_theme;
    Clipboard *m_clipboard;
    // Kept in the registry too, so that controllers find them by type.
    UrlOpener *m_links;
    NoticeMessenger *m_messenger;
    AppAlertDialog *m_alerts;
    StartupController *m_startup;
};
