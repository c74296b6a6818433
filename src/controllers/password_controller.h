#pragma once
#include "controllers/controller_context.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <optional>
#include <QtQml/qqmlregistration.h>

// Behind the password screen: sets a first password for a device account or changes the
// current one. Whether one is set is read once, when the screen opens.
class PasswordController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(bool passwordSet READ passwordSet CONSTANT)
public:
    static inline const QString kWrongPassword = QStringLiteral("密碼錯誤");
    static inline const QString kDone = QStringLiteral("密碼設置成功");

    explicit PasswordController(const ControllerContext &context, QObject *parent = nullptr);

    bool passwordSet() const { return m_passwordSet; }

    // The form's primary action; resolves to the form's outcome (see FormAction). oldPassword
    // is used only when a password is set.
    Q_INVOKABLE QCoro::QmlTask submit(const QString &oldPassword, const QString &newPassword, const QString &repeated);

    QCoro::Task<std::optional<QString>> _submit(QString oldPassword, QString newPassword, QString repeated);

private:
    const ControllerContext m_context;
    const bool m_passwordSet;
};
