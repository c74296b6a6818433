#pragma once
#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <stdexcept>

// A failure reported by the native host for a method call.
class PlatformError : public std::runtime_error
{
public:
    PlatformError(QString code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(std::move(code))
    {
    }
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// A named channel to the native window host: method calls answered with a value, an empty
// value when the host gives no answer, or a PlatformError.
class MethodChannel
{
public:
    virtual ~MethodChannel() = default;
    virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) = 0;
};
