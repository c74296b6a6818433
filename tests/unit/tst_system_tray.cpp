#include "platform/method_channel.h"
#include "platform/tray_icon.h"
#include "platform/window_vpn_channel.h"
#include "recording_messenger.h"
#include "services/platform_channel.h"
#include "services/setting_service.h"
#include "services/system_tray.h"
#include "util/setting_keys.h"

#include <QCloseEvent>
#include <QCoroSignal>
#include <QTimer>
#include <QFile>
#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <stdexcept>

namespace {

// Records what the service did to its icon.
class FakeTrayIcon : public TrayIcon
{
public:
    QStringList images;
    QString toolTip;
    QList<TrayMenuEntry> menu;
    bool shown = false;
    bool removed = false;

    void setImage(const QString &image) override { images << image; }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(const QList<TrayMenuEntry> &entries) override { menu = entries; }
    void show() override { shown = true; }
    void remove() override
    {
        shown = false;
        removed = true;
    }
    bool isShown() const override { return shown; }

    void choose(const QString &label)
    {
        for (const TrayMenuEntry &entry : std::as_const(menu))
            if (entry.label == label)
                entry.action();
    }
    void click() { emit clicked(); }
};

// The service under test with a channel whose end of the event loop is recorded.
struct Shell
{
    enum class Tray { shown, none, failing };

    explicit Shell(SettingService &settings, Tray kind = Tray::shown)
        : channel([this](int code) { exits << code; })
    {
        window.resize(200, 100);
        channel.attachWindow(&window);
        tray = std::make_unique<SystemTrayService>(settings, channel, messenger, [this, kind]() -> std::unique_ptr<TrayIcon> {
            if (kind == Tray::failing)
                throw std::runtime_error("no notification area");
            if (kind == Tray::none)
                return nullptr;
            auto made = std::make_unique<FakeTrayIcon>();
            icon = made.get();
            return made;
        });
        tray->onInit();
    }

    QWindow window;
    QList<int> exits;
    PlatformChannelService channel;
    RecordingMessenger messenger;
    QPointer<FakeTrayIcon> icon;
    std::unique_ptr<SystemTrayService> tray;
};

} // namespace

class TestSystemTray : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingService> m_settings;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings.reset(SettingService::init(m_dir->path()));
    }
    void cleanup()
    {
        m_settings.reset();
        m_dir.reset();
    }

    void imageFollowsConnection_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("image");
        QTest::newRow("connected") << true << ":/assets/images/app_icon.ico";
        QTest::newRow("disconnected") << false << ":/assets/images/app_icon_disc.ico";
    }
    void imageFollowsConnection()
    {
        QFETCH(bool, connected);
        QFETCH(QString, image);
        QCOMPARE(SystemTrayService::imagePath(connected), image);
        // The artwork is compiled in and holds the small sizes the notification area asks for.
        const QIcon icon(image);
        QVERIFY(QFile::exists(image));
        for (int size : {16, 22, 32})
            QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
    }

    void startsDisconnectedWithTooltipAndMenu()
    {
        Shell shell(*m_settings);
        QVERIFY(shell.icon);
        QCOMPARE(shell.icon->images, QStringList{SystemTrayService::imagePath(false)});
        QCOMPARE(shell.icon->toolTip, QStringLiteral("KivoVPN"));
        QStringList labels;
        for (const TrayMenuEntry &entry : std::as_const(shell.icon->menu))
            labels << entry.label;
        QCOMPARE(labels, (QStringList{QStringLiteral("顯示"), QStringLiteral("關閉")}));
        QVERIFY(shell.icon->shown);
        QVERIFY(shell.messenger.shown.isEmpty());
    }

    void changeConnectColorActsOnChangesOnly()
    {
        Shell shell(*m_settings);
        shell.icon->images.clear();
        for (bool connected : {false, true, true, false, false})
            shell.tray->changeConnectColor(connected);
        QCOMPARE(shell.icon->images,
                 (QStringList{SystemTrayService::imagePath(true), SystemTrayService::imagePath(false)}));
    }

    void closeFromTheMenu_data()
    {
        QTest::addColumn<bool>("withHandler");
        QTest::newRow("close handler set: it decides") << true;
        QTest::newRow("no handler: the program ends") << false;
    }
    void closeFromTheMenu()
    {
        QFETCH(bool, withHandler);
        Shell shell(*m_settings);
        int handled = 0;
        if (withHandler)
            shell.channel.setCloseHandler([&handled]() -> QCoro::Task<void> {
                ++handled;
                co_return;
            });
        shell.icon->choose(QStringLiteral("關閉"));
        QCOMPARE(handled, withHandler ? 1 : 0);
        QCOMPARE(shell.exits, withHandler ? QList<int>() : QList<int>{0});
        // The program removes its tray icon on the way out.
        QCOMPARE(shell.tray->tray() == nullptr, !withHandler);
    }

    void clickAndShowBringTheWindowBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("left click") << "click";
        QTest::newRow("menu 顯示") << "顯示";
    }
    void clickAndShowBringTheWindowBack()
    {
        QFETCH(QString, how);
        Shell shell(*m_settings);
        shell.window.showMinimized();
        shell.window.hide();
        if (how == u"click")
            shell.icon->click();
        else
            shell.icon->choose(how);
        QVERIFY(shell.window.isVisible());
        QVERIFY(!(shell.window.windowStates() & Qt::WindowMinimized));
    }

    // A window hidden without a tray icon to bring it back would be out of reach, with a
    // connection running unseen.
    void hideOnMinimise_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("tray");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hide, tray shown") << true << int(Shell::Tray::shown) << true;
        QTest::newRow("hide, no tray host") << true << int(Shell::Tray::none) << false;
        QTest::newRow("hide, tray failed") << true << int(Shell::Tray::failing) << false;
        QTest::newRow("no hide, tray shown") << false << int(Shell::Tray::shown) << false;
    }
    void hideOnMinimise()
    {
        QFETCH(bool, hide);
        QFETCH(int, tray);
        QFETCH(bool, hidden);
        m_settings->setBool(SettingKeys::hideApp, hide);
        Shell shell(*m_settings, Shell::Tray(tray));
        shell.window.show();
        shell.window.setWindowStates(Qt::WindowMinimized); // the channel hears of it as "onMinimize"
        // The channel hands the minimise on after the state change: let that run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(shell.window.isVisible(), !hidden);
    }

    void hideIsStoredAndRead()
    {
        {
            Shell shell(*m_settings);
            QVERIFY(!shell.tray->hide());
            QSignalSpy changed(shell.tray.get(), &SystemTrayService::hideChanged);
            shell.tray->setHide(true);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(m_settings->getBool(SettingKeys::hideApp), std::optional<bool>(true));
        }
        Shell again(*m_settings);
        QVERIFY(again.tray->hide());
    }

    void trayFailureIsReportedAndLeavesNoIcon()
    {
        Shell shell(*m_settings, Shell::Tray::failing);
        QCOMPARE(shell.messenger.shown, QStringList{QStringLiteral("no notification area")});
        QVERIFY(!shell.tray->tray());
        shell.tray->changeConnectColor(true); // nothing to draw on
        QVERIFY(shell.tray->connected());
    }

    void missingTrayHostIsNoError()
    {
        Shell shell(*m_settings, Shell::Tray::none);
        QVERIFY(shell.messenger.shown.isEmpty());
        QVERIFY(!shell.tray->tray());
    }

    void destroyTrayRemovesTheIcon()
    {
        Shell shell(*m_settings);
        QPointer<FakeTrayIcon> icon = shell.icon;
        shell.tray->destroyTray();
        QVERIFY(icon->removed);
        QVERIFY(!TrayIcon::anyShown());
        QVERIFY(!shell.tray->tray());
        QTRY_VERIFY(!icon); // deleted once back in the event loop
    }

    // The window refuses every close: the program ends itself, after asking when it must.
    void windowCloseGoesToTheHandler()
    {
        Shell shell(*m_settings);
        shell.window.show();
        int asked = 0;
        int answered = 0;
        QTimer answer; // the user's answer to the question
        answer.setSingleShot(true);
        shell.channel.setCloseHandler([&]() -> QCoro::Task<void> {
            ++asked;
            co_await qCoro(&answer, &QTimer::timeout);
            ++answered;
        });
        QVERIFY(!shell.window.close());
        QVERIFY(shell.window.isVisible());
        QCOMPARE(asked, 1);
        // Further requests while the question is open do not ask again.
        shell.icon->choose(QStringLiteral("關閉"));
        QVERIFY(!shell.window.close());
        QCOMPARE(asked, 1);
        answer.start(0);
        QTRY_COMPARE(answered, 1);
        // Once answered (cancelled), the next close asks again.
        QVERIFY(!shell.window.close());
        QCOMPARE(asked, 2);
        QVERIFY(shell.exits.isEmpty());
        answer.start(0);
        QTRY_COMPARE(answered, 2);
    }

    void terminateRunsOnce()
    {
        Shell shell(*m_settings);
        shell.window.show();
        shell.channel.terminate();
        shell.channel.terminate();
        QVERIFY(!shell.window.close()); // after terminate a close is ignored
        QCOMPARE(shell.exits, QList<int>{0});
        QVERIFY(!TrayIcon::anyShown());
    }

    // The VPN channel's "moveToBackground" may hide the window only while a tray icon can bring
    // it back; otherwise it minimises it.
    void moveToBackground_data()
    {
        QTest::addColumn<bool>("trayShown");
        QTest::newRow("tray icon shown") << true;
        QTest::newRow("no tray icon") << false;
    }
    void moveToBackground()
    {
        QFETCH(bool, trayShown);
        FakeTrayIcon icon;
        icon.shown = trayShown;
        QWindow window;
        window.resize(200, 100);
        window.show();
        WindowVpnChannel channel([&window] { return &window; });
        bool moved = false;
        [](WindowVpnChannel &c, bool &out) -> QCoro::Task<void> {
            out = (co_await c.invokeMethod(QStringLiteral("moveToBackground"))).toBool();
        }(channel, moved);
        QVERIFY(moved);
        QCOMPARE(window.isVisible(), !trayShown);
        QCOMPARE(bool(window.windowStates() & Qt::WindowMinimized), !trayShown);
    }

    void otherMethodsAreNotImplemented()
    {
        PlatformChannelService channel([](int) {});
        bool refused = false;
        [](PlatformChannelService &c, bool &out) -> QCoro::Task<void> {
            try {
                co_await c.invokeMethod(QStringLiteral("onMaximize"));
            } catch (const PlatformError &error) {
                out = error.code() == u"notImplemented";
            }
        }(channel, refused);
        QVERIFY(refused);
    }
};

QTEST_MAIN(TestSystemTray)
#include "tst_system_tray.moc"
