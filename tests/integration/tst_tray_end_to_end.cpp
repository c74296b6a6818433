// The tray icon as a desktop's panel sees it, over a real session bus with a tray host of the
// test's own (run under an X server and dbus-run-session): the whole client against the stand-in
// back end and its node (kv-ss-local, sysproxy on a private state file).
#include "app_session.h"
#include "backend_rpc.h"
#include "fake_tray_host.h"

#include "app/app_services.h"
#include "app/router.h"
#include "services/platform_channel.h"
#include "services/system_tray.h"
#include "services/vpn_service.h"
#include "await_task.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {
constexpr qint64 kDemoUser = 10001;
constexpr int kStillRunning = -1;

// How green the image is: the mean of green over red across its opaque pixels.
double greenness(const QImage &image)
{
    double green = 0, red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            green += qGreen(pixel);
            red += qRed(pixel);
        }
    return red > 0 ? green / red : 0;
}
} // namespace

class TestTrayEndToEnd : public QObject
{
    Q_OBJECT

    FakeTrayHost m_host;
    AppSession m_session;
    std::unique_ptr<TrayItemView> m_item;

    Router &router() { return m_session.router(); }
    WindowDriver &ui() { return m_session.ui(); }
    template <class T> T &service() { return m_session.service<T>(); }

    int menuId(const QString &label) const
    {
        for (const auto &[id, text] : m_item->menu())
            if (text == label)
                return id;
        return -1;
    }

    // Runs step as the program's event loop would; the code the program ended its loop with.
    int runUntilExit(const std::function<void()> &step, int timeoutMs = 5000)
    {
        // The application's own loop, as in the program.
        QTimer::singleShot(0, step);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
        guard.start(timeoutMs);
        return QCoreApplication::exec();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb" || !QDBusConnection::sessionBus().isConnected())
            QSKIP("needs an X server and a session bus (run under xvfb-run and dbus-run-session)");
        if (!BackendRpc::available())
            QSKIP("the stand-in back end is needed");
        QVERIFY(m_host.start());
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        QVERIFY(m_session.startBackend());
        {
            std::unique_ptr<SettingService> seed(SettingService::init(m_session.settingsDir()));
            seed->setString(SettingKeys::apis, m_session.baseUrl());
        }
        m_session.backend().control(QStringLiteral("config"), QJsonObject{{"apis", m_session.baseUrl()}});
        QVERIFY(m_session.startClient());
        QTRY_VERIFY_WITH_TIMEOUT(!m_host.items().isEmpty(), 5000);
        m_item = std::make_unique<TrayItemView>(m_host.items().constLast());
        QTRY_VERIFY_WITH_TIMEOUT(ui().item(QStringLiteral("loginButton")), 8000);
        ui().tap(ui().item(QStringLiteral("loginButton")));
        QTRY_VERIFY(ui().item(QStringLiteral("loginPage")));
        WindowDriver::waitForTransition(ui().item(QStringLiteral("loginPage")));
        ui().type(QStringLiteral("accountInput"), QString::number(kDemoUser));
        ui().type(QStringLiteral("passwordInput"), QStringLiteral("kivo1234"));
        ui().tap(ui().item(QStringLiteral("primaryButton")));
        QTRY_COMPARE_WITH_TIMEOUT(router().currentRoute(), QStringLiteral("/home"), 8000);
        m_session.waitForHomeLoad();
    }

    void cleanupTestCase() { m_session.stop(); }

    void itemShowsToolTipAndMenu()
    {
        QCOMPARE(m_item->toolTipTitle(), QStringLiteral("KivoVPN"));
        QStringList labels;
        for (const auto &entry : m_item->menu())
            labels << entry.second;
        QCOMPARE(labels, (QStringList{QStringLiteral("顯示"), QStringLiteral("關閉")}));
    }

    void clickAndShowBringTheHiddenWindowBack_data()
    {
        QTest::addColumn<bool>("click"); // else the menu's "顯示"
        QTest::newRow("left click") << true;
        QTest::newRow("顯示") << false;
    }
    void clickAndShowBringTheHiddenWindowBack()
    {
        QFETCH(bool, click);
        // With hiding asked for and a tray on screen, a minimised window leaves the taskbar.
        service<SystemTrayService>().setHide(true);
        m_session.window()->showMinimized();
        // A bare X server has no window manager to report the minimising: the host's call.
        awaitTask(service<PlatformChannelService>().invokeMethod(QStringLiteral("onMinimize")));
        QTRY_VERIFY(!m_session.window()->isVisible());
        QVERIFY(click ? m_item->activate() : m_item->clickMenu(menuId(QStringLiteral("顯示"))));
        QTRY_VERIFY(m_session.window()->isVisible());
        QVERIFY(!(m_session.window()->windowStates() & Qt::WindowMinimized));
        service<SystemTrayService>().setHide(false);
    }

    // Connected: green; disconnected: the grey one it started with. "關閉" while connected asks.
    void iconFollowsTheConnectionAndCloseAsks()
    {
        const QImage disconnected = m_item->iconImage();
        QVERIFY(!disconnected.isNull());
        QVERIFY2(greenness(disconnected) < 1.2, qPrintable(QString::number(greenness(disconnected))));

        m_session.connectVpn();
        QImage connected;
        QTRY_VERIFY((connected = m_item->iconImage()) != disconnected);
        QVERIFY2(greenness(connected) > 1.5, qPrintable(QString::number(greenness(connected))));

        QVERIFY(m_item->clickMenu(menuId(QStringLiteral("關閉"))));
        QQuickItem *cancel = nullptr;
        QTRY_VERIFY((cancel = ui().shown(QStringLiteral("alertCancel"))) != nullptr);
        WindowDriver::waitUntilStill(cancel);
        ui().tap(cancel);
        QTRY_VERIFY(!router().isDialogOnTop());
        QVERIFY(service<VpnService>().isConnected());

        QVERIFY(awaitTask(service<VpnService>().disconnect()));
        QTRY_COMPARE(m_item->iconImage(), disconnected);
    }

    // Disconnected, "關閉" ends the program at once and takes the icon away.
    void closeFromTheTrayEndsADisconnectedClient()
    {
        const int menu = menuId(QStringLiteral("關閉"));
        QVERIFY(menu >= 0);
        const int code = runUntilExit([this, menu] { QVERIFY(m_item->clickMenu(menu)); });
        QCOMPARE(code, 0);
        QVERIFY(!router().isDialogOnTop());
        QVERIFY(!service<SystemTrayService>().tray());
        stopServices(m_session.registry());
    }
};

QTEST_MAIN(TestTrayEndToEnd)
#include "tst_tray_end_to_end.moc"
