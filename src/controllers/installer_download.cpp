#include "controllers/installer_download.h"

#include <cmath>

int InstallerDownload::percent() const
{
    if (m_state == State::Done)
        return 100;
    return known() ? int(std::floor(m_fraction * 100)) : -1;
}

void InstallerDownload::progress(qint64 received, qint64 total)
{
    m_known = total > 0;
    m_fraction = m_known ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0.0;
    emit changed();
}

void InstallerDownload::finish(State state)
{
    m_state = state;
    emit changed();
}
