#pragma once
#include "backend_process.h"
#include "system_proxy_sandbox.h"
#include "window_driver.h"

#include "app/service_registry.h"

#include <QPointer>
#include <QTemporaryDir>
#include <memory>

class KivoApp;
class QQmlApplicationEngine;
class QQuickWindow;
class Router;

// The whole client in the test process against a stand-in back end of its own: the services
// over a fresh settings directory, the API transport, the engine and the main window, with the
// helpers of the build's proxy folder and a private runtime directory for the system proxy.
class AppSession
{
public:
    AppSession();
    ~AppSession();

    // Starts the back end; before the client, so that a test can configure it and seed the
    // settings (settingsDir()) first.
    bool startBackend();
    // Starts the client: services, transport, window on the start-up screen.
    bool startClient();
    // Disconnects a live connection, removes everything registered and closes the window.
    void stop();

    BackendProcess &backend() { return *m_backend; }
    void stopBackend() { m_backend.reset(); }
    // The back end's TLS base URL, which the transport is started with.
    QString baseUrl() const;
    QString settingsDir() const { return m_settingsDir.path(); }

    ServiceRegistry &registry() { return ServiceRegistry::instance(); }
    Router &router();
    QQuickWindow *window() const { return m_window; }
    WindowDriver &ui() { return *m_ui; }
    template <class T> T &service()
    {
        T *found = registry().find<T>();
        if (!found)
            qFatal("%s is not registered", T::staticMetaObject.className());
        return *found;
    }

    // Connects through the chosen (or recommended) node as the connect screen does.
    void connectVpn();
    // The home screen's start-up load has finished and the dialogs it opened are closed.
    void waitForHomeLoad();
    // When KIVO_SHOTS names a directory, saves the window there as name_light.png and
    // name_dark.png (for looking at the screens; run under Xvfb with the xcb platform), after
    // settleMs for an opening dialog to finish its entrance.
    void shoot(const QString &name, int settleMs = 0);
    // Runs the script engine's collection, as a user's session may at any moment.
    void collectGarbage();

    // Watches the permanent services that screens read.
    struct Services
    {
        QPointer<QObject> settings, session, appInfo, users, nodes, vpn;
        bool alive() const { return settings && session && appInfo && users && nodes && vpn; }
    };
    Services watchServices();

private:
    SystemProxySandbox m_sandbox;
    QTemporaryDir m_settingsDir;
    std::unique_ptr<BackendProcess> m_backend;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<KivoApp> m_app;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<WindowDriver> m_ui;
};
