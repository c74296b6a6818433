#pragma once
#include "app/failure.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QCoroTask>
#include <exception>
#include <optional>

// The observable state of one asynchronous operation: running, then a value, no value, or a
// failure. Screens bind to it (through the loader view); controllers create it from a task.
class PendingValue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(QVariant value READ value NOTIFY changed)
public:
    using QObject::QObject;

    // Follows task; the result (an empty std::optional counts as no value) lands here.
    template <class T> static PendingValue *track(QCoro::Task<T> task, QObject *parent = nullptr)
    {
        auto *pending = new PendingValue(parent);
        follow(QPointer<PendingValue>(pending), std::move(task));
        return pending;
    }

    bool finished() const { return m_finished; }
    bool hasValue() const { return m_value.has_value(); }
    QVariant value() const { return m_value.value_or(QVariant()); }
    std::exception_ptr failure() const { return m_failure; }

    void resolve(const QVariant &value);
    void resolveEmpty();
    void reject(std::exception_ptr failure);

signals:
    void changed();

private:
    template <class T> static QVariant toVariant(T &&v) { return QVariant::fromValue(std::forward<T>(v)); }
    template <class T> static std::optional<QVariant> toOptional(std::optional<T> &&v)
    {
        return v ? std::optional<QVariant>(toVariant(std::move(*v))) : std::nullopt;
    }
    template <class T> static std::optional<QVariant> toOptional(T &&v) { return toVariant(std::forward<T>(v)); }

    template <class T> static QCoro::Task<> follow(QPointer<PendingValue> self, QCoro::Task<T> task)
    {
        try {
            std::optional<QVariant> value = toOptional(co_await std::move(task));
            if (self)
                value ? self->resolve(*value) : self->resolveEmpty();
        } catch (...) {
            if (self)
                self->reject(std::current_exception());
        }
    }

    bool m_finished = false;
    std::optional<QVariant> m_value;
    std::exception_ptr m_failure;
};
