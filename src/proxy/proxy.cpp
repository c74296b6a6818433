#include "proxy/proxy.h"

#include "util/messenger.h"

#include <QMetaObject>

Proxy::Proxy(StateCallback onState, Messenger &messenger) : m_onState(std::move(onState)), m_messenger(messenger) {}

QCoro::Task<ProxyState> Proxy::getState()
{
    co_return m_state;
}

void Proxy::_setState(ProxyState state, const QString &message)
{
    if (state != m_state) {
        m_state = state;
        QMetaObject::invokeMethod(&m_reports, [this] { m_onState(m_state); }, Qt::QueuedConnection);
    }
    if (!message.isEmpty())
        m_messenger.show(message);
}

void Proxy::_reportNodeUnresponsive()
{
    if (m_state == ProxyState::connected && m_onNodeUnresponsive)
        m_onNodeUnresponsive();
}
