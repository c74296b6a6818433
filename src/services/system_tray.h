#pragma once
#include "platform/tray_icon.h"
#include "util/lifecycle.h"

#include <QObject>
#include <QPointer>

class Messenger;
class PlatformChannelService;
class QWindow;
class SettingService;

// The tray icon, whose image follows the connection, and showing or hiding the main window.
class SystemTrayService : public QObject, public Lifecycle
{
    Q_OBJECT
    // Hide the window from the taskbar when it is minimised (setting hide_app).
    Q_PROPERTY(bool hide READ hide WRITE setHide NOTIFY hideChanged)
public:
    static inline const QString kToolTip = QStringLiteral("KivoVPN");
    static inline const QString kShowLabel = QStringLiteral("顯示");
    static inline const QString kCloseLabel = QStringLiteral("關閉");

    // The window is asked of channel when first needed: QML loads after the services.
    SystemTrayService(SettingService &settings, PlatformChannelService &channel, Messenger &messenger,
                      TrayIconFactory makeIcon, QObject *parent = nullptr);
    ~SystemTrayService() override;

    // The tray image's resource path.
    static QString imagePath(bool connected);

    void onInit() override;
    void onClose() override;

    bool hide() const { return m_hide; }
    void setHide(bool hide);
    bool connected() const { return m_connected; }
    TrayIcon *tray() const { return m_tray.get(); }

    void showApp();
    // The window was minimised: it leaves the taskbar when that is asked for and a tray icon is
    // on screen to bring it back (without one it stays minimised).
    void hideApp();
    Q_INVOKABLE void changeConnectColor(bool connected);
    QCoro::Task<void> destroyTray();

signals:
    void hideChanged();

private:
    void _initSystemTray();
    QWindow *window() const;

    SettingService &m_settings;
    PlatformChannelService &m_channel;
    Messenger &m_messenger;
    TrayIconFactory m_makeIcon;
    std::unique_ptr<TrayIcon> m_tray;
    bool m_connected = false;
    bool m_hide = false;
};
