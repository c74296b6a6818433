#include "controllers/settings_controller.h"

#include "app/app_alert_dialog.h"
#include "controllers/connect_controller.h"
#include "platform/lan_address.h"
#include "services/setting_service.h"
#include "services/system_tray.h"
#include "services/vpn_service.h"
#include "util/setting_keys.h"

#include <QPointer>

SettingsController::SettingsController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    connect(&m_deps.vpn, &VpnService::stateChanged, this, [this] {
        emit connectionChanged();
        emit lanEndpointChanged();
    });
    if (m_deps.tray)
        connect(m_deps.tray, &SystemTrayService::hideChanged, this, &SettingsController::hideAppChanged);
}

bool SettingsController::hideApp() const
{
    return m_deps.tray && m_deps.tray->hide();
}

void SettingsController::setHideApp(bool on)
{
    if (m_deps.tray)
        m_deps.tray->setHide(on);
}

SettingsController *SettingsController::create(const ControllerContext &context,
                                               std::function<ConnectController *()> connectController,
                                               SystemTrayService *tray)
{
    return new SettingsController({
        .settings = context.settings,
        .vpn = context.vpn,
        .alerts = context.alerts,
        .connectController = std::move(connectController),
        .lanAddress = &lanAddress,
        .tray = tray,
    });
}

void SettingsController::onInit()
{
    const SettingService &settings = m_deps.settings;
    m_websiteNav = settings.getInt(SettingKeys::websiteNav).value_or(1) != 0;
    m_smartMode = settings.getInt(SettingKeys::proxyMode).value_or(0) == 1;
    // A transparent mode this build cannot run shows off; the stored choice stays for one that can.
    m_wintunMode = wintunAvailable() && settings.getInt(SettingKeys::wintunMode).value_or(0) == 1;
    m_socksPort = int(qMax<qint64>(0, settings.getInt(SettingKeys::socksPort).value_or(0)));
    m_allowLan = settings.getInt(SettingKeys::allowLan).value_or(0) == 1;
}

bool SettingsController::wintunAvailable() const
{
    return m_deps.vpn.hasWintunMode();
}

bool SettingsController::connected() const
{
    return m_deps.vpn.isConnected();
}

int SettingsController::portInUse() const
{
    return m_deps.vpn.socksPort();
}

QString SettingsController::lanEndpoint() const
{
    const QString address = m_allowLan && m_deps.lanAddress ? m_deps.lanAddress() : QString();
    if (address.isEmpty())
        return {};
    const int port = m_deps.vpn.httpPort();
    return port > 0 ? address + u':' + QString::number(port) : address;
}

QCoro::Task<> SettingsController::setProxyMode()
{
    if (m_wintunMode)
        co_return;
    // Shown at once, so that a second tap during a live switch toggles from what the user sees;
    // the service applies the changes one at a time.
    m_smartMode = !m_smartMode;
    m_deps.settings.setInt(SettingKeys::proxyMode, m_smartMode ? 1 : 0);
    emit proxyModeChanged();
    co_await m_deps.vpn.proxyMode(m_smartMode ? ProxyMode::smart : ProxyMode::all);
}

QCoro::Task<bool> SettingsController::setWintunMode(bool on)
{
    if (on == m_wintunMode || (on && !wintunAvailable()))
        co_return false;
    const QPointer<SettingsController> self(this);
    if (on) {
        AlertOptions options;
        options.title = kWintunTitle;
        options.content = kWintunContent;
        options.okLabel = AppAlertDialog::kOk;
        options.cancelLabel = AppAlertDialog::kCancel;
        auto asking = m_deps.alerts.show(std::move(options));
        const std::optional<bool> answer = co_await std::move(asking);
        if (!self || answer != true || m_wintunMode == on)
            co_return false;
    }
    m_wintunMode = on;
    m_deps.settings.setInt(SettingKeys::wintunMode, on ? 1 : 0);
    emit wintunModeChanged();
    co_await m_deps.vpn.wintunMode(on);
    co_return true;
}

void SettingsController::setWebsiteNav(bool on)
{
    if (on == m_websiteNav)
        return;
    m_websiteNav = on;
    m_deps.settings.setInt(SettingKeys::websiteNav, on ? 1 : 0);
    emit websiteNavChanged();
}

void SettingsController::setSocksPort(int port)
{
    port = qMax(0, port);
    if (port == m_socksPort)
        return;
    m_socksPort = port;
    m_deps.settings.setInt(SettingKeys::socksPort, port);
    emit socksPortChanged();
}

void SettingsController::setAllowLan(bool on)
{
    if (on == m_allowLan)
        return;
    m_allowLan = on;
    m_deps.settings.setInt(SettingKeys::allowLan, on ? 1 : 0);
    emit allowLanChanged();
    emit lanEndpointChanged();
}

void SettingsController::setConnectionNotice(bool on)
{
    ConnectController *connect = m_deps.connectController ? m_deps.connectController() : nullptr;
    if (connect && !connect->syncNotificationPermission(on))
        connect->cancelLocalNotification();
}

QCoro::QmlTask SettingsController::tapProxyMode()
{
    return setProxyMode();
}

QCoro::QmlTask SettingsController::tapWintunMode()
{
    return setWintunMode(!m_wintunMode);
}
