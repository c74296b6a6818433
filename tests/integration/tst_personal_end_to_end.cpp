// The personal page and the devices screen of the real window against the stand-in back end:
// the information loaded on every visit, the entries and where they lead, the badge by level,
// copying the name, the e-mail entry following a binding, and deleting a device with its
// failures, the cache it must not trust afterwards and the session it really ends.
// The client's start-up (initServices) ends stray helpers: the suite runs this under the helper lock.
#include "app_session.h"
#include "await_task.h"
#include "backend_rpc.h"
#include "build_config.h"

#include "app/clipboard.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "controllers/controller_context.h"
#include "controllers/devices_controller.h"
#include "controllers/sign_in.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "util/app_info.h"
#include "util/messenger.h"
#include "util/setting_keys.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QUrl>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
const QString kDemoPassword = QStringLiteral("kivo1234");
const QString kPersonal = QStringLiteral("/personal");
const QString kDevices = QStringLiteral("/personal/devices");
const QString kMarkupName = QStringLiteral("Windows <img src=\"http://198.51.100.7/t.png\">");
} // namespace

class TestPersonalEndToEnd : public QObject
{
    Q_OBJECT

    AppSession m_session;
    std::unique_ptr<QSignalSpy> m_notices;
    // Another computer signed in to the demo account.
    RpcClientStack m_other;
    SessionGrant m_otherGrant;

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
    void fault(const QString &method, QJsonObject fault)
    {
        fault.insert(QStringLiteral("method"), QStringLiteral("users.") + method);
        control(QStringLiteral("fault"), fault);
    }
    QStringList notices() const
    {
        QStringList texts;
        for (const auto &args : *m_notices)
            texts << args.at(0).toString();
        return texts;
    }
    QString textOf(const QString &name) { return ui().item(name)->property("text").toString(); }
    QString labelOf(const QString &entry) { return ui().item(entry)->property("label").toString(); }

    QQuickItem *open(const QString &route, const QString &pageName)
    {
        router().push(route);
        QQuickItem *page = nullptr;
        [&] { QTRY_VERIFY((page = ui().item(pageName)) && ui().currentPage() == page); }();
        if (page)
            WindowDriver::waitForTransition(page);
        return page;
    }
    // The loader's content is in place.
    void waitLoaded(const QString &itemName) { QTRY_VERIFY_WITH_TIMEOUT(ui().item(itemName) && ui().item(itemName)->isVisible(), 8000); }
    void backHome()
    {
        router().popUntil(QStringLiteral("/home"));
        QTRY_COMPARE(router().depth(), 1);
        m_notices->clear();
    }
    void signIn(const SessionGrant &grant)
    {
        const ControllerContext deps = context();
        awaitTask(SignIn::switchAccount(deps, grant, SignIn::InfoLoad::Await));
        SignIn::enterHome(deps.api, router());
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/home"));
        m_session.waitForHomeLoad();
        m_notices->clear();
    }
    QStringList deviceNames()
    {
        QStringList names;
        for (const Device &d : m_session.registry().find<DevicesController>()->devices())
            names << d.name;
        return names;
    }
    // Scrolls the list until the item is in the window, as a user would.
    static void reveal(QQuickItem *item)
    {
        QQuickItem *flick = item->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        if (!flick)
            return;
        const qreal top = item->mapToItem(flick->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y();
        const qreal room = flick->property("contentHeight").toReal() - flick->height();
        flick->setProperty("contentY", std::clamp(top - flick->height() / 3, 0.0, std::max(room, 0.0)));
        WindowDriver::waitUntilStill(item);
    }
    void tapDelete(const Device &device)
    {
        QQuickItem *card = ui().shown(QStringLiteral("deviceCard_%1").arg(device.id));
        QVERIFY(card);
        reveal(card);
        ui().tap(card->findChild<QQuickItem *>(QStringLiteral("deleteButton")));
    }
    void confirmDialog()
    {
        QTRY_VERIFY(ui().shown(QStringLiteral("alertOk")));
        WindowDriver::waitUntilStill(ui().shown(QStringLiteral("alertOk")));
        ui().tap(ui().shown(QStringLiteral("alertOk")));
    }
    bool otherSessionEnded()
    {
        try {
            awaitTask(UserProxy(*m_other.rpc).info());
            return false;
        } catch (const JrpcError &e) {
            return e.code() == JrpcError::kSessionExpired;
        }
    }
    DevicesController *devices() { return m_session.registry().find<DevicesController>(); }
    const Device *deviceNamed(const QString &name)
    {
        for (const Device &d : devices()->devices()) {
            if (d.name == name)
                return &d;
        }
        return nullptr;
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
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, m_session.baseUrl());
        }
        QVERIFY(m_session.startClient());
        m_notices = std::make_unique<QSignalSpy>(&service<NoticeMessenger>(), &NoticeMessenger::noticeRequested);
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/welcome"), 5000);
        const ControllerContext deps = context();
        QVERIFY(!awaitTask(SignIn::ensureUdid(deps.appInfo, deps.rpc)).isEmpty());
        signIn(awaitTask(UserProxy(deps.rpc).registerAccount()).session);
    }

    void cleanupTestCase() { m_session.stop(); }

    void everyVisitLoadsTheInformation()
    {
        backHome();
        clearRequests();
        open(kPersonal, QStringLiteral("personalPage"));
        waitLoaded(QStringLiteral("accountPanel"));
        router().pop();
        open(kPersonal, QStringLiteral("personalPage"));
        waitLoaded(QStringLiteral("accountPanel"));
        QCOMPARE(requests(QStringLiteral("info")).size(), 2);
        QCOMPARE(textOf(QStringLiteral("accountName")), service<UserService>().username());
        QCOMPARE(textOf(QStringLiteral("accountEmail")), QStringLiteral("未綁定電郵"));
        QCOMPARE(labelOf(QStringLiteral("emailEntry")), QStringLiteral("綁定電郵"));
        QCOMPARE(labelOf(QStringLiteral("passwordEntry")), QStringLiteral("設置密碼"));
        m_session.shoot(QStringLiteral("personal_device_account"));
    }

    void tappingTheNameCopiesIt()
    {
        QQuickItem *name = ui().item(QStringLiteral("accountName"));
        ui().tap(name);
        QCOMPARE(m_session.registry().find<Clipboard>()->text(), service<UserService>().username());
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("已複製")});
    }

    void badgeByLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("badge");
        QTest::newRow("lite") << 5 << "lite";
        QTest::newRow("pro") << 1 << "pro";
        QTest::newRow("premium") << 2 << "premium";
        QTest::newRow("free") << 0 << "";
        QTest::newRow("unknown") << -1 << "";
        QTest::newRow("no badge for other levels") << 3 << "";
    }
    void badgeByLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, badge);
        service<UserService>().update({{QStringLiteral("level"), level}});
        QQuickItem *image = ui().item(QStringLiteral("levelBadge"));
        QCOMPARE(image->isVisible(), !badge.isEmpty());
        if (!badge.isEmpty()) {
            QVERIFY(image->property("source").toUrl().toString().endsWith(QStringLiteral("badge_%1_light.png").arg(badge)));
            QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready: the image exists
        }
    }

    void entriesOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("route");
        QTest::newRow("plans") << "plansEntry" << "/personal/plans";
        QTest::newRow("orders") << "ordersEntry" << "/personal/orders";
        QTest::newRow("devices") << "devicesEntry" << "/personal/devices";
        QTest::newRow("coupons") << "couponsEntry" << "/personal/coupons";
        QTest::newRow("redeem") << "redeemEntry" << "/personal/redeem";
        QTest::newRow("email") << "emailEntry" << "/personal/email";
        QTest::newRow("password") << "passwordEntry" << "/personal/password";
        QTest::newRow("inviter code") << "inviterCodeEntry" << "/personal/inviter_code";
    }
    void entriesOpenTheirScreens()
    {
        QFETCH(QString, entry);
        QFETCH(QString, route);
        if (router().currentRoute() != kPersonal) {
            backHome();
            open(kPersonal, QStringLiteral("personalPage"));
            waitLoaded(QStringLiteral("accountPanel"));
        }
        QQuickItem *item = ui().item(entry);
        QVERIFY(item);
        // A screen that is not there yet has no entry.
        QCOMPARE(item->isVisible(), router().knowsRoute(route));
        if (!item->isVisible())
            return;
        ui().tap(item);
        QTRY_COMPARE(router().currentRoute(), route);
        router().pop();
        QTRY_COMPARE(router().currentRoute(), kPersonal);
        WindowDriver::waitForTransition(ui().currentPage());
    }

    void bindingAnAddressRenamesTheEntryWithoutAReload()
    {
        backHome();
        open(kPersonal, QStringLiteral("personalPage"));
        waitLoaded(QStringLiteral("accountPanel"));
        ui().tap(ui().item(QStringLiteral("emailEntry")));
        QTRY_VERIFY(ui().currentPage() && ui().currentPage()->objectName() == QStringLiteral("emailPage"));
        WindowDriver::waitForTransition(ui().currentPage());
        const QString address = QStringLiteral("me@kivo.test");
        ui().type(QStringLiteral("emailInput"), address);
        ui().tap(ui().item(QStringLiteral("sendLink")));
        QString code;
        QTRY_VERIFY(!(code = m_session.backend().control(QStringLiteral("email_code?email=") + address, {}, "GET")[u"code"].toString()).isEmpty());
        ui().type(QStringLiteral("codeInput"), code);
        clearRequests();
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE(router().currentRoute(), kPersonal);
        QCOMPARE(labelOf(QStringLiteral("emailEntry")), QStringLiteral("變更電郵"));
        QCOMPARE(textOf(QStringLiteral("accountEmail")), address);
        QVERIFY(requests(QStringLiteral("info")).isEmpty());
    }

    void theDeviceListMarksThisComputer()
    {
        // The demo account, also signed in from another computer, with phones and a long name.
        m_other.connectTo(QStringLiteral("http://127.0.0.1:%1").arg(m_session.backend().httpPort()));
        m_other.openSettings();
        m_other.appInfo->updateUdid(QStringLiteral("other-computer"));
        m_otherGrant = awaitTask(UserProxy(*m_other.rpc).login(QString::number(kDemoUser), kDemoPassword));
        m_other.session->setToken(m_otherGrant.token, m_otherGrant.id);
        signIn(awaitTask(UserProxy(context().rpc).login(QString::number(kDemoUser), kDemoPassword)));
        open(kPersonal, QStringLiteral("personalPage"));
        waitLoaded(QStringLiteral("accountPanel"));
        QCOMPARE(textOf(QStringLiteral("accountEmail")), QStringLiteral("demo@kivo.test"));
        QVERIFY(ui().item(QStringLiteral("levelBadge"))->isVisible()); // PRO
        m_session.shoot(QStringLiteral("personal_pro"));
        // A list that cannot load shows the loader's error view with its retry.
        fault(QStringLiteral("devices"), {{"drop", true}, {"times", 1}});
        open(kDevices, QStringLiteral("devicesPage"));
        QTRY_VERIFY_WITH_TIMEOUT(ui().shown(QStringLiteral("errorView")), 15000);
        m_session.shoot(QStringLiteral("devices_error"));
        router().pop();
        QTRY_COMPARE(router().currentRoute(), kPersonal);
        router().pop();
        QJsonArray added;
        for (int platform : {0, 1, 2, 4, 5, 7})
            added.append(QJsonObject{{"name", QStringLiteral("Device %1").arg(platform)}, {"platform", platform}});
        added.append(QJsonObject{{"name", QStringLiteral("A very long device name ").repeated(6)}, {"platform", 3}});
        added.append(QJsonObject{{"name", kMarkupName}, {"platform", 3}});
        control(QStringLiteral("devices"), QJsonObject{{"id", kDemoUser}, {"devices", added}});

        open(kDevices, QStringLiteral("devicesPage"));
        QTRY_VERIFY_WITH_TIMEOUT(devices() && devices()->devices().size() >= 10, 8000);
        WindowDriver::waitForTransition(ui().currentPage());
        m_session.shoot(QStringLiteral("devices"));
        const QList<Device> listed = devices()->devices();
        QCOMPARE(std::count_if(listed.cbegin(), listed.cend(), [](const Device &d) { return d.current; }), 1);
        const Device current = *std::find_if(listed.cbegin(), listed.cend(), [](const Device &d) { return d.current; });
        QTRY_VERIFY(ui().shown(QStringLiteral("deviceCard_%1").arg(current.id)));
        QQuickItem *card = ui().shown(QStringLiteral("deviceCard_%1").arg(current.id));
        QCOMPARE(card->findChild<QQuickItem *>(QStringLiteral("deviceUsed"))->property("text").toString(), DevicesController::kThisDevice);
        QVERIFY(!card->findChild<QQuickItem *>(QStringLiteral("deleteButton"))->isVisible());
        // A long name is cut: the button stays on the card.
        const Device *longOne = deviceNamed(QStringLiteral("A very long device name ").repeated(6));
        QVERIFY(longOne);
        QQuickItem *longCard = ui().shown(QStringLiteral("deviceCard_%1").arg(longOne->id));
        QQuickItem *button = longCard->findChild<QQuickItem *>(QStringLiteral("deleteButton"));
        QVERIFY(button->isVisible());
        const QRectF inCard = button->mapRectToItem(longCard, QRectF(0, 0, button->width(), button->height()));
        QVERIFY2(inCard.right() <= longCard->width(), qPrintable(QString::number(inCard.right())));
        // A name from another computer is shown as typed, never as markup.
        const Device *markup = deviceNamed(kMarkupName);
        QVERIFY(markup);
        QQuickItem *markupName = ui().shown(QStringLiteral("deviceCard_%1").arg(markup->id))->findChild<QQuickItem *>(QStringLiteral("deviceName"));
        QCOMPARE(markupName->property("text").toString(), kMarkupName);
        QCOMPARE(markupName->property("textFormat").toInt(), int(Qt::PlainText));
        // Last use in local time.
        const Device *mac = deviceNamed(QStringLiteral("Device 4"));
        QCOMPARE(ui().shown(QStringLiteral("deviceCard_%1").arg(mac->id))->findChild<QQuickItem *>(QStringLiteral("deviceUsed"))->property("text").toString(),
                 mac->updatedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    void deletingSignsTheOtherComputerOut()
    {
        const QList<Device> before = devices()->devices();
        const auto other = std::find_if(before.cbegin(), before.cend(), [](const Device &d) { return !d.current && d.name.startsWith(u"Windows") && d.name != kMarkupName; });
        QVERIFY(other != before.cend());
        const Device b = *other;
        QVERIFY(!otherSessionEnded());

        // Through the card's button and the dialog; the server answers late.
        m_notices->clear();
        control(QStringLiteral("latency"), QJsonObject{{"method", "users.delete_device"}, {"ms", 1500}});
        tapDelete(b);
        QTRY_VERIFY(ui().shown(QStringLiteral("deleteDeviceName")));
        QCOMPARE(ui().shown(QStringLiteral("deleteDeviceName"))->property("text").toString(), b.name);
        WindowDriver::waitUntilStill(ui().shown(QStringLiteral("alertOk")));
        m_session.shoot(QStringLiteral("delete_dialog"), 500);
        confirmDialog();
        // Gone at once, told before the server has answered.
        QTRY_COMPARE(notices(), QStringList{b.name + DevicesController::kDeletedSuffix});
        QVERIFY(!deviceNames().contains(b.name));
        QVERIFY(!otherSessionEnded());
        QTRY_VERIFY_WITH_TIMEOUT(otherSessionEnded(), 8000);
        control(QStringLiteral("latency"), QJsonObject{{"method", "users.delete_device"}, {"ms", 0}});
        QCOMPARE(notices(), QStringList{b.name + DevicesController::kDeletedSuffix});
        QCOMPARE(deviceNames().size(), before.size() - 1);
    }

    // A delete the server did not make: the device comes back in its place, with the notice.
    void aFailedDeletePutsTheDeviceBack_data()
    {
        QTest::addColumn<QJsonObject>("failure");
        QTest::addColumn<QString>("notice");
        QTest::newRow("dropped") << QJsonObject{{"drop", true}, {"times", 1}} << Messenger::kNetworkErrorText;
        QTest::newRow("refused") << QJsonObject{{"code", -404}, {"times", 1}} << Messenger::kServiceErrorText;
    }
    void aFailedDeletePutsTheDeviceBack()
    {
        QFETCH(QJsonObject, failure);
        QFETCH(QString, notice);
        const QStringList before = deviceNames();
        const Device *c = deviceNamed(QStringLiteral("Device 1"));
        QVERIFY(c);
        const Device device = *c;
        fault(QStringLiteral("delete_device"), failure);
        ui().waitForDialogsGone();
        m_notices->clear();
        tapDelete(device);
        confirmDialog();
        QTRY_COMPARE_WITH_TIMEOUT(notices(), (QStringList{device.name + DevicesController::kDeletedSuffix, notice}), 15000);
        QCOMPARE(deviceNames(), before);
    }

    void reenteringSoonAsksTheServer()
    {
        router().pop();
        QTRY_COMPARE(router().currentRoute(), QStringLiteral("/home"));
        clearRequests();
        open(kDevices, QStringLiteral("devicesPage"));
        QTRY_VERIFY_WITH_TIMEOUT(devices() && !devices()->devices().isEmpty(), 8000);
        // Within the cache's 10 s, yet the deleted device does not come back from it.
        QCOMPARE(requests(QStringLiteral("devices")).size(), 1);
        QVERIFY(std::none_of(devices()->devices().cbegin(), devices()->devices().cend(),
                             [](const Device &d) { return !d.current && d.name.startsWith(u"Windows") && d.name != kMarkupName; }));
    }

    void anExpiredSessionOnTheListLogsOut()
    {
        fault(QStringLiteral("devices"), {{"code", -401}, {"status", 401}});
        ui().tap(ui().item(QStringLiteral("refreshButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().stack().constFirst().name, QStringLiteral("/welcome"), 8000);
        QTRY_VERIFY(notices().contains(QStringLiteral("登錄已失效")));
        fault(QStringLiteral("devices"), {{"clear", true}});
    }
};

QTEST_MAIN(TestPersonalEndToEnd)
#include "tst_personal_end_to_end.moc"
