#pragma once
#include "controllers/controller_context.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <optional>
#include <QtQml/qqmlregistration.h>

// Behind the e-mail screen: binds an address to the account, or replaces the bound one, with an
// e-mailed code. Whether one is bound is read once, when the screen opens.
class EmailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(bool bound READ bound CONSTANT)
public:
    static inline const QString kAlreadyBound = QStringLiteral("已經設置了電郵");
    static inline const QString kEmailTaken = QStringLiteral("此電郵已存在");
    static inline const QString kTooFrequent = QStringLiteral("發送過於頻繁");
    static inline const QString kWrongCode = QStringLiteral("驗證碼錯誤");
    static inline const QString kDone = QStringLiteral("電郵設置成功");
    static constexpr qint64 kBindType = 0;
    static constexpr qint64 kReplaceType = 3;

    explicit EmailController(const ControllerContext &context, QObject *parent = nullptr);

    bool bound() const { return m_bound; }
    qint64 codeType() const { return m_bound ? kReplaceType : kBindType; }

    // The form's send and primary actions; each resolves to the form's outcome (see FormAction).
    Q_INVOKABLE QCoro::QmlTask sendCode(const QString &email);
    Q_INVOKABLE QCoro::QmlTask confirm(const QString &email, const QString &code);

    QCoro::Task<std::optional<QString>> _sendCode(QString email);
    QCoro::Task<std::optional<QString>> _confirmCode(QString email, QString code);

private:
    // -401 here means either an address is already bound or the session expired: the account's
    // information tells which (a second -401 logs out and gives none).
    QCoro::Task<std::optional<QString>> alreadyBoundOrExpired();

    const ControllerContext m_context;
    const bool m_bound;
};
