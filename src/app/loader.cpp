#include "app/loader.h"

#include "app/pending_value.h"
#include "app/failure.h"
#include "util/messenger.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
Messenger *g_messenger = nullptr;
std::function<void()> &sessionLogout()
{
    static std::function<void()> logout;
    return logout;
}
} // namespace

void Loader::setMessenger(Messenger *messenger)
{
    g_messenger = messenger;
}

void Loader::setSessionLogout(std::function<void()> logout)
{
    sessionLogout() = std::move(logout);
}

void Loader::setOperation(PendingValue *operation)
{
    if (m_operation == operation)
        return;
    if (m_operation)
        disconnect(m_operation, nullptr, this, nullptr);
    m_operation = operation;
    m_reported = false;
    if (m_operation)
        connect(m_operation, &PendingValue::changed, this, &Loader::update);
    emit operationChanged();
    update();
}

void Loader::setInitialValue(const QVariant &value)
{
    m_initialValue = value;
    emit stateChanged();
}

QVariant Loader::value() const
{
    return m_operation ? m_operation->value() : m_initialValue;
}

void Loader::update()
{
    m_errorText.clear();
    if (!m_operation) {
        m_status = Content;
    } else if (!m_operation->finished()) {
        m_status = Busy;
    } else if (m_operation->hasValue()) {
        m_status = Content;
    } else {
        m_status = Error;
        const FailureKind kind = classifyFailure(m_operation->failure());
        switch (kind) {
        case FailureKind::Network: m_errorText = kNetworkError; break;
        case FailureKind::SessionExpired: m_errorText = kSessionExpired; break;
        case FailureKind::Service: m_errorText = kServiceError; break;
        case FailureKind::Unknown: m_errorText = kUnknownError; break;
        }
        if (!std::exchange(m_reported, true)) {
            // Queued: never raise a notice or leave the screen in the middle of drawing it.
            if (kind == FailureKind::Network) {
                QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
                    if (g_messenger)
                        g_messenger->showWithUrl();
                }, Qt::QueuedConnection);
            } else if (kind == FailureKind::SessionExpired) {
                QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
                    if (sessionLogout())
                        sessionLogout()();
                }, Qt::QueuedConnection);
            }
        }
    }
    emit stateChanged();
}
