#pragma once
#include <cstdint>
#include <functional>

namespace helper {

// Something that owns a file descriptor watched by the loop.
class Watcher
{
public:
    virtual ~Watcher() = default;
    virtual void onEvents(uint32_t events) = 0;
};

// One epoll loop on the one thread of a helper. No locks anywhere: every callback runs here.
class EventLoop
{
public:
    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop &) = delete;
    EventLoop &operator=(const EventLoop &) = delete;

    bool ok() const { return m_epoll >= 0; }
    bool watch(int fd, uint32_t events, Watcher *watcher);
    void modify(int fd, uint32_t events, Watcher *watcher);
    void unwatch(int fd);

    // Waits at most waitMs (negative: no limit) and dispatches what arrived.
    void runOnce(int waitMs);
    void quit(int status)
    {
        m_running = false;
        m_status = status;
    }
    bool running() const { return m_running; }
    int status() const { return m_status; }

private:
    int m_epoll = -1;
    bool m_running = true;
    int m_status = 0;
};

// Milliseconds of a monotonic clock.
uint64_t nowMs();

} // namespace helper
