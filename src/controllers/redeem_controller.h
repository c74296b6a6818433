#pragma once
#include "controllers/redeem_target.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

class Api;
class AppAlertDialog;
class Router;
class ServiceRegistry;
struct KivoRpcContext;

// Behind the redeem screen: exchanges a code for a reward and says where the reward can be seen.
class RedeemController : public QObject
{
    Q_OBJECT
public:
    static inline const QString kInvalidCode = QStringLiteral("請輸入有效的兌換碼");
    static inline const QString kRedeemFailed = QStringLiteral("兌換異常，請稍候再試");
    static inline const QString kSuccessTitle = QStringLiteral("兌換成功");
    static inline const QString kView = QStringLiteral("查看");

    struct Deps
    {
        const KivoRpcContext &rpc;
        Api &api;
        AppAlertDialog &alerts;
        Router &router;
        // Opens a web address outside the program.
        std::function<void(const QString &url)> openWeb;
    };

    explicit RedeemController(Deps deps, QObject *parent = nullptr);
    // From the registered services; null when one is missing.
    static RedeemController *create(ServiceRegistry &registry);

    Q_INVOKABLE static QString validateCode(const QString &text);
    Q_INVOKABLE static int maxLength();

    // The form's primary action; resolves to the form's outcome (see FormAction).
    Q_INVOKABLE QCoro::QmlTask submit(const QString &code);

    // Redeems the code; a message to show when it was refused. On success the dialog is left
    // open and the form is free again.
    QCoro::Task<std::optional<QString>> _submit(QString code);

signals:
    // The code was used up: the input empties.
    void redeemed();

private:
    void showSuccess(const QString &message, const RedeemTarget &target);
    void view(const RedeemTarget &target);

    Deps m_deps;
};
