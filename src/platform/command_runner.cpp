#include "platform/command_runner.h"

void RunningProcess::release()
{
    if (m_reporting)
        m_released = true;
    else
        delete this;
}

void RunningProcess::reportEnd(const ProcessEnd &end)
{
    m_reporting = true;
    emit ended(end);
    m_reporting = false;
    if (m_released)
        deleteLater(); // still inside the emitting process's own signal
}
