#include "proxy/server/heap_trim.h"

#include <QTimer>
#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
constexpr int kDelayMs = 500;
std::atomic<bool> g_pending {false};
}

void HeapTrim::soon()
{
#if defined(__GLIBC__)
    if (g_pending.exchange(true))
        return;
    QTimer::singleShot(kDelayMs, [] {
        g_pending = false;
        malloc_trim(0);
    });
#endif
}
