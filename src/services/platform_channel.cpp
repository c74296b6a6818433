#include "services/platform_channel.h"

#include "platform/method_channel.h"
#include "platform/window_front.h"
#include "services/system_tray.h"
#include "util/detached.h"

#include <QCoreApplication>
#include <QEvent>

PlatformChannelService::PlatformChannelService(std::function<void(int)> exitLoop, QObject *parent)
    : QObject(parent), m_exitLoop(std::move(exitLoop))
{
}

void PlatformChannelService::defaultExit(int code)
{
    QCoreApplication::exit(code); // not quit(): that would ask the windows again
}

void PlatformChannelService::setCloseHandler(CloseHandler handler)
{
    m_closeHandler = std::move(handler);
}

void PlatformChannelService::setTray(SystemTrayService *tray)
{
    m_tray = tray;
}

void PlatformChannelService::attachWindow(QWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
}

void PlatformChannelService::showWindow()
{
    if (m_window)
        bringToFront(*m_window);
}

bool PlatformChannelService::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    if (event->type() == QEvent::Close) {
        event->ignore();
        detached(invokeMethod(QStringLiteral("onClose")), "close request");
        return true;
    }
    if (event->type() == QEvent::WindowStateChange && (m_window->windowStates() & Qt::WindowMinimized)) {
        // After the state change has been handled.
        QMetaObject::invokeMethod(
            this, [this] { detached(invokeMethod(QStringLiteral("onMinimize")), "minimise"); }, Qt::QueuedConnection);
    }
    return false;
}

QCoro::Task<QVariant> PlatformChannelService::invokeMethod(QString method)
{
    if (method == u"onClose") {
        co_await requestClose();
    } else if (method == u"onMinimize") {
        if (m_tray)
            m_tray->hideApp();
    } else {
        throw PlatformError(QStringLiteral("notImplemented"), QStringLiteral("no method ") + method);
    }
    co_return QVariant();
}

QCoro::Task<void> PlatformChannelService::requestClose()
{
    if (m_terminating)
        co_return;
    if (m_closing) {
        // Its question is on screen already (or the exit is under way): only bring it to view.
        showWindow();
        co_return;
    }
    if (!m_closeHandler) {
        co_await terminate();
        co_return;
    }
    QPointer<PlatformChannelService> self(this);
    const CloseHandler handler = m_closeHandler; // the handler may clear itself
    m_closing = true;
    co_await handler();
    if (self)
        m_closing = false;
}

QCoro::Task<void> PlatformChannelService::terminate()
{
    if (m_terminating)
        co_return;
    m_terminating = true;
    const std::function<void(int)> exitLoop = m_exitLoop;
    if (QPointer<SystemTrayService> tray = m_tray)
        co_await tray->destroyTray();
    exitLoop(0);
}
