#include "app/pending_value.h"

void PendingValue::resolve(const QVariant &value)
{
    m_finished = true;
    m_value = value;
    emit changed();
}

void PendingValue::resolveEmpty()
{
    m_finished = true;
    m_value.reset();
    emit changed();
}

void PendingValue::reject(std::exception_ptr failure)
{
    m_finished = true;
    m_value.reset();
    m_failure = std::move(failure);
    emit changed();
}
