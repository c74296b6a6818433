#include "app/ping_text_state.h"

#include "app/service_registry.h"
#include "services/ping_service.h"

#include <QCoroTask>

PingTextState::PingTextState(PingService *service, QObject *parent)
    : QObject(parent), m_service(service ? service : ServiceRegistry::instance().find<PingService>())
{
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &PingTextState::_update);
}

void PingTextState::setAddress(const QString &address)
{
    if (address == m_address)
        return;
    m_address = address;
    emit nodeChanged();
    showKept();
}

void PingTextState::setPort(int port)
{
    if (port == m_port)
        return;
    m_port = port;
    emit nodeChanged();
    showKept();
}

void PingTextState::setRefreshInterval(int ms)
{
    if (ms == m_refresh.interval())
        return;
    m_refresh.setInterval(ms);
    emit refreshIntervalChanged();
}

QString PingTextState::textFor(int delay)
{
    if (delay < 0)
        return QStringLiteral(" 超時");
    if (delay == 0)
        return {};
    return u' ' + QString::number(delay) + QStringLiteral(" ms");
}

QColor PingTextState::colorFor(int delay)
{
    static const QColor green(0xFF4CAF50), orange(0xFFFF9800), red(0xFFF44336);
    if (delay == 0)
        return Qt::transparent;
    if (delay < 0 || delay >= 600)
        return red;
    return delay >= 300 ? orange : green;
}

void PingTextState::start()
{
    showKept();
    _update();
}

void PingTextState::showKept()
{
    if (m_service)
        setDelay(m_service->get(m_address, m_port));
}

void PingTextState::setDelay(int delay)
{
    if (delay == m_delay)
        return;
    m_delay = delay;
    emit delayChanged();
}

void PingTextState::_update()
{
    if (m_port == 0 || !m_service)
        return;
    [](QPointer<PingTextState> self, QPointer<PingService> service, QString address, int port) -> QCoro::Task<> {
        int delay = -1;
        try {
            delay = co_await service->ping(address, quint16(port));
        } catch (const std::exception &) {
            // A source address that went away: shown as no answer until the next round.
        }
        if (!self)
            co_return;
        if (self->m_address == address && self->m_port == port)
            self->setDelay(delay);
        self->m_refresh.start();
    }(this, m_service, m_address, m_port);
}
