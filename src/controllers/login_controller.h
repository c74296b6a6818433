#pragma once
#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <optional>

class Api;
class AppInfo;
class NodeService;
class Router;
class SessionService;
class UserService;
class VpnService;
struct KivoRpcContext;

// Behind the login screen: its field rules and the sign-in with account and password.
class LoginController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString initialAccount READ initialAccount CONSTANT)
public:
    static inline const QString kWrongCredentials = QStringLiteral("帳號或密碼錯誤");
    static inline const QString kEmptyAccount = QStringLiteral("帳號不能為空");
    static inline const QString kShortPassword = QStringLiteral("密碼不能少於6位");
    static constexpr int kMinPasswordLength = 6;

    struct Deps
    {
        const KivoRpcContext &rpc;
        AppInfo &appInfo;
        SessionService &session;
        UserService &users;
        NodeService &nodes;
        VpnService &vpn;
        Api &api;
        Router &router;
    };

    explicit LoginController(Deps deps, QObject *parent = nullptr);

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
    Deps m_deps;
};
