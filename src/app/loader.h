#pragma once
#include "app/pending_value.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class Messenger;

// The state behind the loader view: busy while the operation runs, the content when it gave a
// value, otherwise an error text. Failures never escape: a network failure also raises the
// network notice (after the current drawing pass), a lapsed session starts the logout.
// (Registered for QML as LoaderState, since QtQuick already has a Loader.)
class Loader : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LoaderState)
    Q_PROPERTY(PendingValue *operation READ operation WRITE setOperation NOTIFY operationChanged)
    Q_PROPERTY(QVariant initialValue READ initialValue WRITE setInitialValue NOTIFY stateChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QVariant value READ value NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
public:
    enum Status { Content, Busy, Error };
    Q_ENUM(Status)

    static inline const QString kNetworkError = QStringLiteral("網路錯誤");
    static inline const QString kSessionExpired = QStringLiteral("登錄過期");
    static inline const QString kServiceError = QStringLiteral("服務錯誤");
    static inline const QString kUnknownError = QStringLiteral("未知錯誤");

    // Set by the application: where notices go, and the session logout for code -401.
    static void setMessenger(Messenger *messenger);
    static void setSessionLogout(std::function<void()> logout);

    using QObject::QObject;

    PendingValue *operation() const { return m_operation; }
    void setOperation(PendingValue *operation);
    QVariant initialValue() const { return m_initialValue; }
    void setInitialValue(const QVariant &value);

    Status status() const { return m_status; }
    QVariant value() const;
    QString errorText() const { return m_errorText; }

signals:
    void operationChanged();
    void stateChanged();

private:
    void update();

    QPointer<PendingValue> m_operation;
    QVariant m_initialValue;
    Status m_status = Content;
    QString m_errorText;
    bool m_reported = false; // side effects run once per finished operation, not per redraw
};
