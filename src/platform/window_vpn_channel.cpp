#include "platform/window_vpn_channel.h"

#include "platform/tray_icon.h"

#include <QGuiApplication>
#include <QWindow>

WindowVpnChannel::WindowVpnChannel(std::function<QWindow *()> window) : m_window(std::move(window)) {}

QWindow *WindowVpnChannel::mainWindow()
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

QCoro::Task<QVariant> WindowVpnChannel::invokeMethod(QString method, QVariant arguments)
{
    Q_UNUSED(arguments);
    if (method != u"moveToBackground")
        throw PlatformError(QStringLiteral("notImplemented"), QStringLiteral("no method ") + method);
    QWindow *window = m_window();
    if (!window)
        co_return false;
    // The connection keeps running; a hidden window comes back only through a tray icon.
    if (TrayIcon::anyShown())
        window->hide();
    else
        window->showMinimized();
    co_return true;
}
