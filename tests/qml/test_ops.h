#pragma once
#include <QObject>

class PendingValue;

// Makes operations in each end state for QML tests and screenshot scenes.
class TestOps : public QObject
{
    Q_OBJECT
    // Session logouts asked for by loaders.
    Q_PROPERTY(int logouts READ logouts NOTIFY logoutsChanged)
public:
    using QObject::QObject;
    Q_INVOKABLE PendingValue *running();
    Q_INVOKABLE PendingValue *resolved(const QVariant &value);
    Q_INVOKABLE PendingValue *empty();
    // kind: "network", "expired", "service" or "other"
    Q_INVOKABLE PendingValue *failed(const QString &kind);

    int logouts() const { return m_logouts; }
    void countLogout()
    {
        ++m_logouts;
        emit logoutsChanged();
    }

signals:
    void logoutsChanged();

private:
    int m_logouts = 0;
};
