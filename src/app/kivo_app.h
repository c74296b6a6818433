#pragma once
#include <QObject>
#include <memory>

class QQmlApplicationEngine;
class Router;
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

    // Loads the main window and opens the initial route. Returns false when QML failed to load.
    bool load(QQmlApplicationEngine &engine);

    Router &router() { return *m_router; }
    Theme &theme() { return *m_theme; }
    UrlOpener &links() { return *m_links; }

private:
    ServiceRegistry &m_registry;
    std::unique_ptr<UrlLauncher> m_launcher;
    Router *m_router;
    Theme *m_theme;
    UrlOpener *m_links;
};
