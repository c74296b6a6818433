#pragma once
#include "controllers/controller_context.h"
#include "controllers/sign_in.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>
#include <QtQml/qqmlregistration.h>

struct SessionGrant;

// Behind the recovery screens: finds the account by a paid order, or resets its password by
// order or by an e-mailed code, and signs in to it. One per screen; the second e-mail step is
// made with the address the first one confirmed.
class RecoveryController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QString email READ email CONSTANT)
public:
    static inline const QString kNoOrder = QStringLiteral("訂單不存在");
    static inline const QString kNotBoundOnSend = QStringLiteral("電郵未綁定，請綁定電郵或嘗試其他方式");
    static inline const QString kNotBound = QStringLiteral("電郵未綁定");
    static inline const QString kTooFrequent = QStringLiteral("發送過於頻繁");
    static inline const QString kWrongCode = QStringLiteral("驗證碼錯誤");
    static inline const QString kNoEmail = QStringLiteral("電郵不存在");
    static inline const QString kConfirmationGone = QStringLiteral("驗證碼已失效");
    static inline const QString kDone = QStringLiteral("密碼設置成功");
    static inline const QString kNewPasswordRoute = QStringLiteral("/forgot/new_password_by_email");
    static constexpr qint64 kResetType = 1;

    // email: the address confirmed in the first e-mail step (the second step's route parameter).
    explicit RecoveryController(const ControllerContext &context, QString email = QString(), QObject *parent = nullptr);

    QString email() const { return m_email; }

    // The forms' actions; each resolves to the form's outcome (see FormAction).
    Q_INVOKABLE QCoro::QmlTask findAccount(const QString &orderNumber);
    Q_INVOKABLE QCoro::QmlTask resetByOrder(const QString &orderNumber, const QString &password, const QString &repeated);
    Q_INVOKABLE QCoro::QmlTask sendResetCode(const QString &email);
    Q_INVOKABLE QCoro::QmlTask confirmResetCode(const QString &email, const QString &code);
    Q_INVOKABLE QCoro::QmlTask resetByEmail(const QString &password, const QString &repeated);

    QCoro::Task<std::optional<QString>> _findAccount(QString orderNumber);
    QCoro::Task<std::optional<QString>> _resetByOrder(QString orderNumber, QString password, QString repeated);
    QCoro::Task<std::optional<QString>> _sendResetCode(QString email);
    QCoro::Task<std::optional<QString>> _confirmResetCode(QString email, QString code);
    QCoro::Task<std::optional<QString>> _resetByEmail(QString password, QString repeated);

private:
    // Every call of these screens carries the device identifier: the server binds the reset
    // confirmation to it, and a session opened without one is lost at the next start.
    QCoro::Task<bool> haveUdid();
    // Signs in to the account found; home follows while the screen (self) is shown.
    static QCoro::Task<void> enter(ControllerContext deps, QPointer<RecoveryController> self, SessionGrant grant,
                                   SignIn::InfoLoad load, bool passwordChanged);

    const ControllerContext m_context;
    const QString m_email;
};
