#include "util/monotonic_clock.h"

#include <QElapsedTimer>

MonotonicClock steadyClock()
{
    return [] {
        static const QElapsedTimer origin = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return origin.elapsed();
    };
}
