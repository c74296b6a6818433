#include "services/system_tray.h"

#include "services/platform_channel.h"
#include "services/setting_service.h"
#include "util/detached.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/setting_keys.h"

#include <QWindow>
#include <exception>

SystemTrayService::SystemTrayService(SettingService &settings, PlatformChannelService &channel, Messenger &messenger,
                                     TrayIconFactory makeIcon, QObject *parent)
    : QObject(parent), m_settings(settings), m_channel(channel), m_messenger(messenger), m_makeIcon(std::move(makeIcon))
{
}

SystemTrayService::~SystemTrayService() = default;

QString SystemTrayService::imagePath(bool connected)
{
    return QStringLiteral(":/assets/images/app_icon") + (connected ? QString() : QStringLiteral("_disc")) +
           QStringLiteral(".ico");
}

void SystemTrayService::onInit()
{
    m_channel.setTray(this);
    try {
        _initSystemTray();
        m_hide = m_settings.getBool(SettingKeys::hideApp).value_or(false);
    } catch (const std::exception &error) {
        // At start-up there is no window yet to show the notice in: the log keeps it.
        qCWarning(lcApp) << "tray icon:" << error.what();
        m_messenger.show(QString::fromUtf8(error.what()));
    }
}

void SystemTrayService::_initSystemTray()
{
    m_tray = m_makeIcon ? m_makeIcon() : nullptr;
    if (!m_tray) {
        // Common on Linux desktops and under a bare X server; the window still closes and minimises.
        qCInfo(lcApp) << "no tray host: running without a tray icon";
        return;
    }
    m_tray->setImage(imagePath(m_connected));
    m_tray->setToolTip(kToolTip);
    m_tray->setMenu({
        {kShowLabel, [this] { showApp(); }},
        {kCloseLabel, [this] { detached(m_channel.requestClose(), "close from the tray"); }},
    });
    connect(m_tray.get(), &TrayIcon::clicked, this, &SystemTrayService::showApp);
    m_tray->show();
}

void SystemTrayService::onClose()
{
    m_tray.reset();
}

QWindow *SystemTrayService::window() const
{
    return m_channel.window();
}

void SystemTrayService::setHide(bool hide)
{
    m_settings.setBool(SettingKeys::hideApp, hide);
    if (hide == m_hide)
        return;
    m_hide = hide;
    emit hideChanged();
}

void SystemTrayService::showApp()
{
    m_channel.showWindow();
}

void SystemTrayService::hideApp()
{
    QWindow *main = window();
    if (!m_hide || !main || !m_tray || !m_tray->isShown())
        return;
    main->hide();
}

void SystemTrayService::changeConnectColor(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    if (m_tray)
        m_tray->setImage(imagePath(connected));
}

QCoro::Task<void> SystemTrayService::destroyTray()
{
    if (m_tray) {
        m_tray->remove();
        // Later: this may run inside the tray menu's own signal.
        m_tray.release()->deleteLater();
    }
    co_return;
}
