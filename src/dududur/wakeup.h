#pragma once
#include <coroutine>
#include <utility>

// Lets one coroutine sleep until an event handler wakes it. A wake-up that comes before the
// wait is kept, so no event is lost between checking a condition and suspending.
class Wakeup
{
public:
    auto wait()
    {
        struct Awaiter
        {
            Wakeup &wakeup;
            bool await_ready() const noexcept { return wakeup.m_pending; }
            void await_suspend(std::coroutine_handle<> handle) noexcept { wakeup.m_handle = handle; }
            void await_resume() noexcept { wakeup.m_pending = false; }
        };
        return Awaiter{*this};
    }

    void wake()
    {
        if (auto handle = std::exchange(m_handle, {}))
            handle.resume();
        else
            m_pending = true;
    }

private:
    std::coroutine_handle<> m_handle;
    bool m_pending = false;
};
