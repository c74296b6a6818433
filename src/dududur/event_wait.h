#pragma once
#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <chrono>

// Lets a coroutine wait, with a time limit, until an event handler calls notify(). The wake-up
// is queued, so the waiting coroutine never runs inside the notifier's call stack (a socket's
// signal handler, an HTTP/2 callback). Waiters re-check their condition after waking.
class EventWait : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void notify()
    {
        if (m_queued)
            return;
        m_queued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_queued = false;
            emit fired();
        }, Qt::QueuedConnection);
    }

    // false when the time ran out first; a limit of zero or less waits without limit.
    QCoro::Task<bool> wait(std::chrono::milliseconds limit)
    {
        const auto result = co_await qCoro(this, &EventWait::fired, limit.count() > 0 ? limit : std::chrono::milliseconds{-1});
        co_return result.has_value();
    }

signals:
    void fired();

private:
    bool m_queued = false;
};
