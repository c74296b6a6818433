#pragma once
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The field rules of the account screens: e-mail address, e-mailed code, password and order
// number. Each gives the field's message, or an empty text when the input is acceptable.
class AccountFields : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON // stateless: every engine makes its own
public:
    static inline const QString kInvalidEmail = QStringLiteral("請輸入有效的電郵地址");
    static inline const QString kInvalidCode = QStringLiteral("請輸入有效的驗證碼");
    static inline const QString kShortPassword = QStringLiteral("密碼至少為6位");
    static inline const QString kInvalidOrderNumber = QStringLiteral("請輸入有效的訂單號碼");
    static inline const QString kPasswordMismatch = QStringLiteral("兩次輸入的密碼不一致");
    static constexpr int kCodeLength = 6;
    static constexpr int kMinPasswordLength = 6;
    static constexpr int kMinOrderNumberLength = 6;

    using QObject::QObject;

    Q_INVOKABLE static QString validateEmail(const QString &text);
    Q_INVOKABLE static QString validateCode(const QString &text);
    Q_INVOKABLE static QString validatePassword(const QString &text);
    Q_INVOKABLE static QString validateOrderNumber(const QString &text);
};
