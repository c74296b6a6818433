#include "proxy/server/upstream_health.h"

void UpstreamHealth::failed()
{
    if (++m_failures == kSilentAfter)
        emit silent();
}

void UpstreamHealth::answered()
{
    m_failures = 0;
}
