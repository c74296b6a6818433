#pragma once
#include "util/lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWindow>
#include <functional>

class SystemTrayService;

// The window host's side of "net.kivoapp.kivo.channels/platform". In the Qt build the host is the
// main window itself: it refuses every close request (the program ends itself) and hands it on
// as "onClose"; becoming minimised is "onMinimize".
class PlatformChannelService : public QObject, public Lifecycle
{
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("net.kivoapp.kivo.channels/platform");
    using CloseHandler = std::function<QCoro::Task<void>()>;

    // exitLoop ends the event loop with an exit code (QCoreApplication::exit in the program), so
    // that the program's own exit steps still run.
    explicit PlatformChannelService(std::function<void(int)> exitLoop = defaultExit, QObject *parent = nullptr);
    static void defaultExit(int code);

    // An empty handler clears it: a close request then ends the program at once.
    void setCloseHandler(CloseHandler handler);
    bool hasCloseHandler() const { return bool(m_closeHandler); }
    void setTray(SystemTrayService *tray);

    // The main window, from now on the source of close and minimise requests.
    void attachWindow(QWindow *window);
    QWindow *window() const { return m_window; }
    // Shows the main window in front, restored from minimised or hidden.
    void showWindow();

    // A call of the host: "onClose", "onMinimize"; any other fails as not implemented.
    QCoro::Task<QVariant> invokeMethod(QString method);
    // The user asked to close the window (or chose "關閉" in the tray menu).
    QCoro::Task<void> requestClose();
    // Removes the tray icon, then ends the event loop with 0.
    QCoro::Task<void> terminate();
    bool terminating() const { return m_terminating; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(int)> m_exitLoop;
    CloseHandler m_closeHandler;
    QPointer<SystemTrayService> m_tray;
    QPointer<QWindow> m_window;
    bool m_closing = false;     // the close handler is running
    bool m_terminating = false; // the program is on its way out
};
