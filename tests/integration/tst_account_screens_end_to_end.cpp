// The e-mail, password and recovery screens of the real window against the stand-in back end:
// binding and replacing an address with its refusals, the two meanings of -401, a dropped send,
// a first and a changed password, and every recovery path with its failures, the switch of
// account it ends in, the device identifier it needs and the confirmation it relies on.
// The client's start-up (initServices) ends stray helpers and a case connects through
// kv-ss-local: the suite runs these under the helper lock.
#include "app_session.h"
#include "await_task.h"
#include "backend_rpc.h"
#include "build_config.h"

#include "app/api.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "controllers/account_fields.h"
#include "controllers/controller_context.h"
#include "controllers/email_controller.h"
#include "controllers/password_controller.h"
#include "controllers/recovery_controller.h"
#include "controllers/sign_in.h"
#include "rpc/user_proxy.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/messenger.h"
#include "util/setting_keys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kDemoEmail = QStringLiteral("demo@kivo.test");
const QString kPaidOrder = QStringLiteral("KV20240601000001");
// "+" would turn into a space if the address went through a query string.
const QString kDeviceEmail = QStringLiteral("a+b@kivo.test");
const QString kEmailRoute = QStringLiteral("/personal/email");
const QString kPasswordRoute = QStringLiteral("/personal/password");
} // namespace

class TestAccountScreensEndToEnd : public QObject
{
    Q_OBJECT

    AppSession m_session;
    qint64 m_deviceUser = 0;
    std::unique_ptr<QSignalSpy> m_notices;

    Router &router() { return m_session.router(); }
    WindowDriver &ui() { return m_session.ui(); }
    template <class T> T &service() { return m_session.service<T>(); }
    ControllerContext context() { return *ControllerContext::from(m_session.registry()); }

    QJsonValue control(const QString &name, const QJsonValue &body = {}) { return m_session.backend().control(name, body); }
    QJsonArray requests(const QString &method)
    {
        return m_session.backend().control(QStringLiteral("requests?path=/api/v1/users/") + method, {}, "GET").toArray();
    }
    void clearRequests() { m_session.backend().control(QStringLiteral("requests"), {}, "DELETE"); }
    QString emailCode(const QString &email)
    {
        const QString query = QString::fromLatin1(QUrl::toPercentEncoding(email));
        return m_session.backend().control(QStringLiteral("email_code?email=") + query, {}, "GET")[u"code"].toString();
    }
    void fault(const QString &method, QJsonObject fault)
    {
        fault.insert(QStringLiteral("method"), QStringLiteral("users.") + method);
        control(QStringLiteral("fault"), fault);
    }
    void clearFault(const QString &method) { fault(method, {{"clear", true}}); }

    QStringList notices() const
    {
        QStringList texts;
        for (const auto &args : *m_notices)
            texts << args.at(0).toString();
        return texts;
    }

    // Opens a screen over the current one and waits until it stands still.
    QQuickItem *open(const QString &route, const QString &pageName, const QVariantMap &params = {})
    {
        router().push(route, params);
        QQuickItem *page = nullptr;
        [&] { QTRY_VERIFY((page = ui().item(pageName)) && ui().currentPage() == page); }();
        if (page)
            WindowDriver::waitForTransition(page);
        return page;
    }
    // Back to a home screen (or the login screen), nothing above it.
    void restart(const QString &route)
    {
        router().replaceAll(route);
        QTRY_COMPARE(router().depth(), 1);
        m_notices->clear();
    }
    QString sendText() { return ui().item(QStringLiteral("sendLink"))->property("text").toString(); }
    bool primaryEnabled() { return ui().item(QStringLiteral("primaryButton"))->property("enabled").toBool(); }
    void press() { ui().tap(ui().item(QStringLiteral("primaryButton"))); }
    void send()
    {
        QTRY_VERIFY(ui().currentPage()->property("sendActive").toBool());
        ui().tap(ui().item(QStringLiteral("sendLink")));
    }
    // Sends and enters the code the server mailed; the cooldown of an earlier send is over.
    void sendAndEnterCode(const QString &email)
    {
        control(QStringLiteral("clock"), QJsonObject{{"advance", 61}});
        const int sends = requests(QStringLiteral("send_code")).size();
        ui().type(QStringLiteral("emailInput"), email);
        send();
        QTRY_VERIFY(sendText().endsWith(u's'));
        // This send's code, not one mailed earlier to the address.
        QTRY_COMPARE_WITH_TIMEOUT(requests(QStringLiteral("send_code")).size(), sends + 1, 8000);
        QString code;
        QTRY_VERIFY(!(code = emailCode(email)).isEmpty());
        ui().type(QStringLiteral("codeInput"), code);
    }
    // Signs in to the demo account by its paid order, from the login screen.
    void findAccountByOrder()
    {
        restart(QStringLiteral("/login"));
        open(QStringLiteral("/forgot/account_by_order"), QStringLiteral("orderForgotAccountPage"));
        ui().type(QStringLiteral("orderInput"), kPaidOrder);
        press();
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 10000);
    }
    void typePasswords(const QString &password, const QString &repeated)
    {
        ui().type(QStringLiteral("newPasswordInput"), password);
        ui().type(QStringLiteral("repeatPasswordInput"), repeated);
    }

private slots:
    void initTestCase()
    {
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_session.startBackend());
        control(QStringLiteral("config"), QJsonObject{{"apis", m_session.baseUrl()},
                                                      {"secure_url", QString::fromLatin1(BuildConfig::secureUri)}});
        {
            // The first calls reach this back end.
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, m_session.baseUrl());
        }
        QVERIFY(m_session.startClient());
        m_notices = std::make_unique<QSignalSpy>(&service<NoticeMessenger>(), &NoticeMessenger::noticeRequested);
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        // A device account, signed in as the welcome screen does.
        const ControllerContext deps = context();
        QVERIFY(!awaitTask(SignIn::ensureUdid(deps.appInfo, deps.rpc)).isEmpty());
        const RegisterResult registered = awaitTask(UserProxy(deps.rpc).registerAccount());
        awaitTask(SignIn::switchAccount(deps, registered.session, SignIn::InfoLoad::Await));
        m_deviceUser = registered.session.id;
        SignIn::enterHome(deps.api, router());
        m_session.waitForHomeLoad();
        QVERIFY(service<UserService>().email().isEmpty());
        QVERIFY(!service<UserService>().passwordSet());
    }

    void cleanupTestCase() { m_session.stop(); }

    void bindsAnAddressOnADeviceAccount()
    {
        restart(QStringLiteral("/home"));
        QQuickItem *page = open(kEmailRoute, QStringLiteral("emailPage"));
        QVERIFY(page);
        QCOMPARE(page->property("title").toString(), QStringLiteral("綁定電郵"));
        QCOMPARE(sendText(), QStringLiteral("發送驗證碼"));

        // Another account's address.
        ui().type(QStringLiteral("emailInput"), kDemoEmail);
        send();
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("此電郵已存在")});
        QTRY_COMPARE(sendText(), QStringLiteral("再次發送"));

        // A dropped send: no code is coming, so the link is free again at once.
        m_notices->clear();
        fault(QStringLiteral("send_code"), {{"drop", true}});
        ui().type(QStringLiteral("emailInput"), kDeviceEmail);
        send();
        QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{Messenger::kNetworkErrorText}, 15000);
        QTRY_COMPARE(sendText(), QStringLiteral("再次發送"));
        QVERIFY(page->property("sendActive").toBool());
        clearFault(QStringLiteral("send_code"));

        m_notices->clear();
        clearRequests();
        sendAndEnterCode(kDeviceEmail);
        m_session.shoot(QStringLiteral("email_countdown"));
        const QJsonArray sent = requests(QStringLiteral("send_code"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0][u"form"][u"type"].toString(), QStringLiteral("0"));
        QCOMPARE(sent[0][u"form"][u"email"].toString(), kDeviceEmail);

        const QString code = ui().item(QStringLiteral("codeInput"))->property("text").toString();
        ui().type(QStringLiteral("codeInput"), code == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000"));
        press();
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("驗證碼錯誤")});
        QTRY_VERIFY(primaryEnabled());

        m_notices->clear();
        ui().type(QStringLiteral("codeInput"), code);
        press();
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("電郵設置成功")});
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/home"));
        QCOMPARE(service<UserService>().email(), kDeviceEmail);
    }

    void replacesTheAddressAndTellsWhenOneIsBound()
    {
        restart(QStringLiteral("/home"));
        QQuickItem *page = open(kEmailRoute, QStringLiteral("emailPage"));
        QCOMPARE(page->property("title").toString(), QStringLiteral("變更電郵"));
        QCOMPARE(page->property("primaryLabel").toString(), QStringLiteral("變更"));
        clearRequests();
        fault(QStringLiteral("send_code"), {{"code", -403}, {"times", 1}});
        ui().type(QStringLiteral("emailInput"), QStringLiteral("other@kivo.test"));
        send();
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("發送過於頻繁")});
        clearFault(QStringLiteral("send_code"));
        QCOMPARE(requests(QStringLiteral("send_code"))[0][u"form"][u"type"].toString(), QStringLiteral("3"));
        router().pop();

        // The screen was opened while this computer did not know of the address: the server's
        // -401 means "already bound" here, and the account's information shows it.
        restart(QStringLiteral("/home"));
        service<UserService>().update({{QStringLiteral("email"), QString()}});
        page = open(kEmailRoute, QStringLiteral("emailPage"));
        QCOMPARE(page->property("title").toString(), QStringLiteral("綁定電郵"));
        ui().type(QStringLiteral("emailInput"), QStringLiteral("third@kivo.test"));
        send();
        QTRY_COMPARE(notices(), QStringList{EmailController::kAlreadyBound});
        QCOMPARE(service<UserService>().email(), kDeviceEmail);
        QCOMPARE(router().currentRoute(), kEmailRoute);
        QVERIFY(service<SessionService>().isLogged());
    }

    void setsAFirstPasswordThenRefusesAWrongOldOne()
    {
        restart(QStringLiteral("/home"));
        QQuickItem *page = open(kPasswordRoute, QStringLiteral("passwordPage"));
        QCOMPARE(page->property("title").toString(), QStringLiteral("設置密碼"));
        QVERIFY(!ui().item(QStringLiteral("oldPasswordInput"))->isVisible());

        // Enter on a short password validates the form: the field tells why, nothing is sent.
        clearRequests();
        typePasswords(QStringLiteral("12345"), QStringLiteral("12345"));
        QTest::keyClick(m_session.window(), Qt::Key_Return);
        QQuickItem *message = ui().item(QStringLiteral("newPasswordInput"))->findChild<QQuickItem *>(QStringLiteral("errorText"));
        QTRY_VERIFY(message->isVisible());
        QCOMPARE(message->property("text").toString(), AccountFields::kShortPassword);
        m_session.shoot(QStringLiteral("password_field_message"));

        typePasswords(QStringLiteral("secret11"), QStringLiteral("secret12"));
        press();
        QTRY_COMPARE(notices(), QStringList{AccountFields::kPasswordMismatch});
        QVERIFY(requests(QStringLiteral("change_password")).isEmpty());

        m_notices->clear();
        const QString oldToken = service<SessionService>().token();
        typePasswords(QStringLiteral("secret11"), QStringLiteral("secret11"));
        press();
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("密碼設置成功")});
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/home"));
        const QJsonObject form = requests(QStringLiteral("change_password"))[0][u"form"].toObject();
        QVERIFY(!form.contains(u"password"));
        QVERIFY(service<UserService>().passwordSet());
        const QString newToken = service<SessionService>().token();
        QVERIFY(!newToken.isEmpty() && newToken != oldToken);
        // The next call goes with the new session, which the server accepts.
        clearRequests();
        QVERIFY(awaitTask(service<UserService>().updateInfo()));
        QCOMPARE(requests(QStringLiteral("info"))[0][u"query"][u"token"].toString(), newToken);

        // The menu offers to log out, now that the account has a password.
        QQuickItem *logout = ui().shown(QStringLiteral("logoutButton"));
        if (!logout)
            logout = ui().item(QStringLiteral("logoutButton"));
        QVERIFY(logout);
        QStringList labels;
        for (QQuickItem *child : logout->findChildren<QQuickItem *>())
            labels << child->property("text").toString();
        QVERIFY2(labels.contains(QStringLiteral("登出")), qPrintable(labels.join(u',')));

        m_notices->clear();
        page = open(kPasswordRoute, QStringLiteral("passwordPage"));
        QCOMPARE(page->property("title").toString(), QStringLiteral("變更密碼"));
        QVERIFY(ui().item(QStringLiteral("oldPasswordInput"))->isVisible());
        ui().type(QStringLiteral("oldPasswordInput"), QStringLiteral("wrong-pw"));
        typePasswords(QStringLiteral("secret22"), QStringLiteral("secret22"));
        press();
        QTRY_COMPARE(notices(), QStringList{PasswordController::kWrongPassword});
        QCOMPARE(router().currentRoute(), kPasswordRoute);
        QCOMPARE(service<SessionService>().token(), newToken);
    }

    void anExpiredSessionOnTheEmailScreenLogsOut()
    {
        restart(QStringLiteral("/home"));
        open(kEmailRoute, QStringLiteral("emailPage"));
        control(QStringLiteral("expire_session"), QJsonObject{{"id", m_deviceUser}});
        ui().type(QStringLiteral("emailInput"), QStringLiteral("fourth@kivo.test"));
        send();
        QTRY_COMPARE(router().stack().constFirst().name, QStringLiteral("/welcome"));
        QTRY_VERIFY(notices().contains(Api::kSessionExpiredText));
        QVERIFY(!service<SessionService>().isLogged());
    }

    // Each path from the welcome screen: success, the server's refusal, two different passwords
    // (nothing sent) and a dropped answer.
    void recoveryPaths_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("outcome");
        for (const char *entry : {"forgotAccountByOrder", "forgotPasswordByOrder", "forgotPasswordByEmail"}) {
            for (const char *outcome : {"success", "refused", "mismatch", "drop"}) {
                if (QByteArray(entry) == "forgotAccountByOrder" && QByteArray(outcome) == "mismatch")
                    continue; // no password on that screen
                QTest::addRow("%s %s", entry, outcome) << QString::fromLatin1(entry) << QString::fromLatin1(outcome);
            }
        }
    }
    void recoveryPaths()
    {
        QFETCH(QString, entry);
        QFETCH(QString, outcome);
        // From the login screen's link, as a user who lost the password gets there.
        restart(QStringLiteral("/login"));
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")));
        WindowDriver::waitForTransition(ui().currentPage());
        ui().tap(ui().item(QStringLiteral("formLink")));
        QTRY_VERIFY(ui().currentPage() && ui().currentPage()->objectName() == QStringLiteral("forgotPage"));
        WindowDriver::waitForTransition(ui().currentPage());
        m_session.shoot(QStringLiteral("forgot"));
        const bool byOrder = entry != QStringLiteral("forgotPasswordByEmail");
        const bool account = entry == QStringLiteral("forgotAccountByOrder");
        ui().tap(ui().item(entry));
        const QString pageName = account ? QStringLiteral("orderForgotAccountPage")
                               : byOrder ? QStringLiteral("orderForgotPasswordPage")
                                         : QStringLiteral("emailForgotPasswordPage");
        QTRY_VERIFY(ui().currentPage() && ui().currentPage()->objectName() == pageName);
        WindowDriver::waitForTransition(ui().currentPage());
        m_session.shoot(pageName);
        const QString method = account ? QStringLiteral("login_by_trade_no")
                             : byOrder ? QStringLiteral("reset_password_by_trade_no")
                                       : QStringLiteral("reset_password_by_email");
        const qint64 expectedUser = byOrder ? kDemoUser : m_deviceUser;
        const QString password = QStringLiteral("found123");

        if (!byOrder && outcome == QStringLiteral("refused")) {
            // The second step opened without an address: it asks for the empty one.
            open(RecoveryController::kNewPasswordRoute, QStringLiteral("newEmailForgotPasswordPage"));
        } else if (!byOrder) {
            // Step 1: the address proved, the next screen opens with it as typed.
            sendAndEnterCode(kDeviceEmail);
            press();
            QTRY_COMPARE(router().currentRoute(), RecoveryController::kNewPasswordRoute);
            QCOMPARE(router().stack().constLast().params.value(QStringLiteral("email")).toString(), kDeviceEmail);
            QTRY_VERIFY(ui().item(QStringLiteral("newEmailForgotPasswordPage")));
            WindowDriver::waitForTransition(ui().currentPage());
            m_session.shoot(QStringLiteral("newEmailForgotPasswordPage"));
        } else {
            ui().type(QStringLiteral("orderInput"), outcome == QStringLiteral("refused") ? QStringLiteral("KV00000000") : kPaidOrder);
        }
        if (!account)
            typePasswords(password, outcome == QStringLiteral("mismatch") ? password + u'x' : password);
        if (outcome == QStringLiteral("drop"))
            fault(method, {{"drop", true}});
        clearRequests();
        m_notices->clear();
        press();

        if (outcome == QStringLiteral("success")) {
            QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
            QCOMPARE(router().depth(), 1);
            QCOMPARE(service<SessionService>().id(), expectedUser);
            QTRY_VERIFY(!service<UserService>().username().isEmpty());
            if (!account)
                QCOMPARE(notices(), QStringList{RecoveryController::kDone});
            m_session.waitForHomeLoad();
        } else if (outcome == QStringLiteral("refused")) {
            const QString text = account || byOrder ? RecoveryController::kNoOrder : RecoveryController::kNoEmail;
            QTRY_COMPARE(notices(), QStringList{text});
            if (!byOrder)
                QCOMPARE(requests(method)[0][u"form"][u"email"].toString(QStringLiteral("absent")), QString());
        } else if (outcome == QStringLiteral("mismatch")) {
            QTRY_COMPARE(notices(), QStringList{AccountFields::kPasswordMismatch});
            QVERIFY(requests(method).isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{Messenger::kNetworkErrorText}, 15000);
            clearFault(method);
        }
        if (outcome != QStringLiteral("success")) {
            QCOMPARE(router().currentRoute() == QStringLiteral("/home"), false);
            QTRY_VERIFY(primaryEnabled());
        }
    }

    void theSwitchDisconnectsAndForgetsTheNodeBeforeStoringTheSession()
    {
        findAccountByOrder();
        m_session.waitForHomeLoad();
        m_session.connectVpn();
        QVERIFY(service<NodeService>().hasCurrent());
        QList<std::pair<bool, bool>> atTokenChange; // stopped, node forgotten
        auto &vpn = service<VpnService>();
        auto &nodes = service<NodeService>();
        const QMetaObject::Connection watch = connect(&service<SessionService>(), &SessionService::tokenChanged, this,
                                                      [&] { atTokenChange.append({vpn.isStopped(), !nodes.hasCurrent()}); });
        findAccountByOrder();
        disconnect(watch);
        QCOMPARE(atTokenChange, (QList<std::pair<bool, bool>>{{true, true}}));
        QVERIFY(vpn.isStopped());
        m_session.waitForHomeLoad();
    }

    void aFreshInstallGetsADeviceIdentifierBeforeTheSend()
    {
        restart(QStringLiteral("/login"));
        service<AppInfo>().updateUdid(QString());
        open(QStringLiteral("/forgot/password_by_email"), QStringLiteral("emailForgotPasswordPage"));
        clearRequests();
        sendAndEnterCode(kDeviceEmail);
        const QString udid = service<AppInfo>().udid();
        QVERIFY(!udid.isEmpty());
        QCOMPARE(requests(QStringLiteral("udid")).size(), 1);
        const QJsonArray sent = requests(QStringLiteral("send_code"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0][u"query"][u"udid"].toString(), udid);
    }

    void anAgedConfirmationIsRefused()
    {
        // Continues on the first step of the previous case, the code entered.
        press();
        QTRY_COMPARE(router().currentRoute(), RecoveryController::kNewPasswordRoute);
        QTRY_VERIFY(ui().item(QStringLiteral("newEmailForgotPasswordPage")));
        WindowDriver::waitForTransition(ui().currentPage());
        control(QStringLiteral("clock"), QJsonObject{{"advance", 601}});
        typePasswords(QStringLiteral("late1234"), QStringLiteral("late1234"));
        m_notices->clear();
        press();
        QTRY_COMPARE(notices(), QStringList{RecoveryController::kConfirmationGone});
        QCOMPARE(router().currentRoute(), RecoveryController::kNewPasswordRoute);
    }

    void aDroppedInformationOnTheAccountPathStillEndsAtHome()
    {
        restart(QStringLiteral("/login"));
        open(QStringLiteral("/forgot/account_by_order"), QStringLiteral("orderForgotAccountPage"));
        fault(QStringLiteral("info"), {{"drop", true}, {"times", 1}});
        ui().type(QStringLiteral("orderInput"), kPaidOrder);
        press();
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 15000);
        QCOMPARE(router().depth(), 1);
        QCOMPARE(service<SessionService>().id(), kDemoUser);
        // The information comes later, in the background.
        QTRY_COMPARE_WITH_TIMEOUT(service<UserService>().email(), kDemoEmail, 15000);
        clearFault(QStringLiteral("info"));
    }
};

QTEST_MAIN(TestAccountScreensEndToEnd)
#include "tst_account_screens_end_to_end.moc"
