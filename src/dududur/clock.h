#pragma once
#include <chrono>
#include <functional>

// A monotonic clock, replaceable so that tests can move time on without waiting.
using MonotonicClock = std::function<std::chrono::milliseconds()>;

inline MonotonicClock steadyClock()
{
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    };
}
