#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <memory>

// Lets a coroutine wait, with a time limit, until an event handler calls notify(). The wake-up
// is queued, so the waiting coroutine never runs inside the notifier's call stack (a socket's
// signal handler, an HTTP/2 callback), and the woken coroutine may destroy this object. A
// notification with nobody waiting is kept for the next wait. Waiters re-check their condition
// after waking. Needs a QCoreApplication.
class EventWait : public QObject
{
public:
    using QObject::QObject;
    ~EventWait() override { m_state->alive = false; }

    void notify()
    {
        if (m_state->queued)
            return;
        m_state->queued = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [state = m_state] {
            state->queued = false;
            if (state->alive)
                wake(*state, false);
        }, Qt::QueuedConnection);
    }

    // Resumes with false when the time ran out first; a limit of zero or less waits without limit.
    auto wait(std::chrono::milliseconds limit)
    {
        struct Awaiter
        {
            std::shared_ptr<State> state;
            std::chrono::milliseconds limit;

            bool await_ready() const noexcept { return state->pending; }
            void await_suspend(std::coroutine_handle<> handle)
            {
                state->waiter = handle;
                state->timedOut = false;
                const quint64 generation = ++state->generation;
                if (limit.count() > 0)
                    QTimer::singleShot(limit, QCoreApplication::instance(), [state = state, generation] {
                        if (state->generation == generation && state->waiter)
                            wake(*state, true);
                    });
            }
            bool await_resume() noexcept
            {
                state->pending = false;
                return !state->timedOut;
            }
        };
        return Awaiter{m_state, limit};
    }

private:
    struct State
    {
        std::coroutine_handle<> waiter;
        quint64 generation = 0;
        bool pending = false;
        bool timedOut = false;
        bool queued = false;
        bool alive = true;
    };

    static void wake(State &state, bool timedOut)
    {
        if (!state.waiter) {
            state.pending = true;
            return;
        }
        state.timedOut = timedOut;
        ++state.generation;
        std::exchange(state.waiter, {}).resume();
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
