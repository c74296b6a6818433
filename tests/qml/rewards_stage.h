#pragma once
#include <QObject>
#include <QVariantMap>
#include <memory>

class Api;
class AppAlertDialog;
class HttpTestServer;
class InviterCodeController;
class Messenger;
class RedeemController;
class Router;
class ServiceRegistry;
class ShareController;
class UserService;
struct RpcClientStack;

// Real redeem, inviter-code and share controllers for QML tests and screenshot scenes, whose
// calls reach a scripted loopback server. The fixture's "profile" is the user as stored (the
// users.info keys), "info" the users.info answer, "share" the share.info answer; "redeem" and
// "bind" answer users.redeem_code and users.bind_inviter: {"result": ..}, {"error": {code,
// message}} or {"drop": true}. answer() replaces one of them later.
class RewardsStage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *redeem READ redeem CONSTANT)
    Q_PROPERTY(QObject *share READ share CONSTANT)
    Q_PROPERTY(QStringList webOpened READ webOpened NOTIFY webOpenedChanged)
public:
    struct Ui
    {
        Router &router;
        AppAlertDialog &alerts;
        Messenger &messenger;
    };

    RewardsStage(Ui ui, const QVariantMap &fixture, QObject *parent = nullptr);
    ~RewardsStage() override;

    QObject *redeem() const;
    QObject *share() const;
    QStringList webOpened() const { return m_webOpened; }

    // The inviter-code screen's controller, as the welcome flow's route or the personal page's.
    Q_INVOKABLE QObject *inviter(bool fromWelcome);
    // key: "redeem", "bind", "info" or "share"; the answer as in the fixture.
    Q_INVOKABLE void answer(const QString &key, const QVariantMap &answer);
    // The form fields of the last request to path ("/api/v2/users/redeem_code", ...).
    Q_INVOKABLE QVariantMap lastForm(const QString &path) const;

signals:
    void webOpenedChanged();

private:
    Ui m_ui;
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<RpcClientStack> m_stack;
    std::unique_ptr<ServiceRegistry> m_registry;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<RedeemController> m_redeem;
    std::unique_ptr<ShareController> m_share;
    std::unique_ptr<InviterCodeController> m_inviter;
    QStringList m_webOpened;
};
