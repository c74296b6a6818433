#pragma once
#include "platform/method_channel.h"

#include <functional>

class QWindow;

// The window host's side of "net.kivoapp.kivo.channels/vpn" in the Qt build, where the
// application owns its window: "moveToBackground" hides the main window while a tray icon
// can bring it back, and otherwise minimises it.
class WindowVpnChannel : public MethodChannel
{
public:
    // window answers the main window, or null when there is none.
    explicit WindowVpnChannel(std::function<QWindow *()> window);
    // The application's first visible top-level window (the program has one main window).
    static QWindow *mainWindow();

    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) override;

private:
    std::function<QWindow *()> m_window;
};
