#include "event_loop.h"

#include <cerrno>
#include <ctime>
#include <sys/epoll.h>
#include <unistd.h>

namespace helper {

EventLoop::EventLoop() : m_epoll(epoll_create1(EPOLL_CLOEXEC)) {}

EventLoop::~EventLoop()
{
    if (m_epoll >= 0)
        close(m_epoll);
}

bool EventLoop::watch(int fd, uint32_t events, Watcher *watcher)
{
    epoll_event event{};
    event.events = events;
    event.data.ptr = watcher;
    return epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

void EventLoop::modify(int fd, uint32_t events, Watcher *watcher)
{
    epoll_event event{};
    event.events = events;
    event.data.ptr = watcher;
    epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event);
}

void EventLoop::unwatch(int fd)
{
    epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
}

void EventLoop::runOnce(int waitMs)
{
    epoll_event events[64];
    const int n = epoll_wait(m_epoll, events, 64, waitMs);
    for (int i = 0; i < n; ++i)
        static_cast<Watcher *>(events[i].data.ptr)->onEvents(events[i].events);
}

uint64_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

} // namespace helper
