#pragma once
#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>

class Api;
class Router;
class ServiceRegistry;
class UserService;
struct KivoRpcContext;

// Behind the inviter-code screen: binds the code of the user who invited this one, once. Opened
// right after a new device account is made, it leads on to the home screen.
class InviterCodeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool fromWelcome READ fromWelcome CONSTANT)
    // The bound code; empty while none is bound (only then can one be bound).
    Q_PROPERTY(QString inviterCode READ inviterCode NOTIFY inviterCodeChanged)
public:
    static inline const QString kWelcomeRoute = QStringLiteral("/welcome/inviter_code");
    static inline const QString kInvalidCode = QStringLiteral("請輸入有效的邀請碼");
    static inline const QString kNotFound = QStringLiteral("邀請碼不存在");
    static inline const QString kRefused = QStringLiteral("無法綁定此邀請碼");
    static inline const QString kBound = QStringLiteral("綁定成功");
    static constexpr std::chrono::milliseconds kHomeDelay{1000};

    struct Deps
    {
        const KivoRpcContext &rpc;
        UserService &users;
        Api &api;
        Router &router;
        std::chrono::milliseconds homeDelay = kHomeDelay;
    };

    InviterCodeController(Deps deps, bool fromWelcome, QObject *parent = nullptr);
    // From the registered services for the route of that name; null when one is missing.
    static InviterCodeController *create(ServiceRegistry &registry, const QString &routeName);

    bool fromWelcome() const { return m_fromWelcome; }
    QString inviterCode() const;

    Q_INVOKABLE static QString validateCode(const QString &text);
    Q_INVOKABLE static int maxLength();

    // The form's primary action; resolves to the form's outcome (see FormAction).
    Q_INVOKABLE QCoro::QmlTask submit(const QString &code);
    // "跳過": on to the home screen without an inviter.
    Q_INVOKABLE void skip();

    // Binds the code; the message to show.
    QCoro::Task<std::optional<QString>> _bind(QString code);

signals:
    void inviterCodeChanged();

private:
    Deps m_deps;
    bool m_fromWelcome;
};
