#pragma once
#include <QtGlobal>
#include <functional>

// Milliseconds on a clock that never goes backwards. Injectable so that time-dependent
// logic can be tested without real waits.
using MonotonicClock = std::function<qint64()>;

// The process's steady clock.
MonotonicClock steadyClock();
