#pragma once
#include "controllers/controller_context.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <optional>
#include <QtQml/qqmlregistration.h>

// Behind the login screen: its field rules and the sign-in with account and password.
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QString initialAccount READ initialAccount CONSTANT)
public:
    static inline const QString kWrongCredentials = QStringLiteral("帳號或密碼錯誤");
    static inline const QString kEmptyAccount = QStringLiteral("帳號不能為空");
    static inline const QString kShortPassword = QStringLiteral("密碼不能少於6位");
    static constexpr int kMinPasswordLength = 6;

    explicit LoginController(const ControllerContext &context, QObject *parent = nullptr);

    // The stored e-mail address, else the stored user name.
    QString initialAccount() const;

    // The fields' messages; empty when the text is acceptable.
    Q_INVOKABLE static QString validateAccount(const QString &text);
    Q_INVOKABLE static QString validatePassword(const QString &text);

    // The form's primary action; resolves to the form's outcome (see FormAction).
    Q_INVOKABLE QCoro::QmlTask submit(const QString &account, const QString &password);

    // Signs in; a message to show when it did not.
    QCoro::Task<std::optional<QString>> _login(QString account, QString password);

private:
    const ControllerContext m_context;
};
