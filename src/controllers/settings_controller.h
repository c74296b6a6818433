#pragma once
#include "controllers/controller_context.h"
#include "util/lifecycle.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <QtQml/qqmlregistration.h>

class AppAlertDialog;
class ConnectController;
class SettingService;
class VpnService;
class SystemTrayService;

// The user's connection preferences behind the settings screens: loaded from the settings store
// once, and each change written back at once and passed to the VPN service. The store stays what
// the other readers go by (they may outlive this controller, which ends at logout).
class SettingsController : public QObject, public Lifecycle
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(bool smartMode READ smartMode NOTIFY proxyModeChanged)
    Q_PROPERTY(bool wintunMode READ wintunMode NOTIFY wintunModeChanged)
    Q_PROPERTY(bool wintunAvailable READ wintunAvailable CONSTANT)
    Q_PROPERTY(bool websiteNav READ websiteNav NOTIFY websiteNavChanged)
    Q_PROPERTY(int socksPort READ socksPort NOTIFY socksPortChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY connectionChanged)
    Q_PROPERTY(int portInUse READ portInUse NOTIFY connectionChanged)
    Q_PROPERTY(bool allowLan READ allowLan NOTIFY allowLanChanged)
    // Minimising hides the window from the taskbar (it lives in the tray).
    Q_PROPERTY(bool hideApp READ hideApp NOTIFY hideAppChanged)
    Q_PROPERTY(QString lanEndpoint READ lanEndpoint NOTIFY lanEndpointChanged)
public:
    static inline const QString kWintunTitle = QStringLiteral("開啟此實驗性功能？");
    static inline const QString kWintunContent =
        QStringLiteral("開啟此功能可能會影響應用的穩定性，如遇到問題，可嘗試關閉此功能");

    struct Deps
    {
        SettingService &settings;
        VpnService &vpn;
        AppAlertDialog &alerts;
        // The connect screen's controller of the moment, for its notification; may answer null.
        std::function<ConnectController *()> connectController;
        // This computer's address on the local network; empty when it has none.
        std::function<QString()> lanAddress;
        // The tray service, whose taskbar choice the screen shows; may be null.
        SystemTrayService *tray = nullptr;
    };

    explicit SettingsController(Deps deps, QObject *parent = nullptr);
    // Over the controller context; connectController answers the connect screen's of the moment.
    static SettingsController *create(const ControllerContext &context,
                                      std::function<ConnectController *()> connectController,
                                      SystemTrayService *tray = nullptr);

    void onInit() override;

    bool smartMode() const { return m_smartMode; }
    bool wintunMode() const { return m_wintunMode; }
    bool wintunAvailable() const;
    bool websiteNav() const { return m_websiteNav; }
    // 0: chosen automatically.
    int socksPort() const { return m_socksPort; }
    bool connected() const;
    // The SOCKS port of the live connection; 0 while not connected.
    int portInUse() const;
    bool allowLan() const { return m_allowLan; }
    bool hideApp() const;
    Q_INVOKABLE void setHideApp(bool on);
    // Where other devices reach the local HTTP proxy: address, and ":port" while connected.
    // Empty while sharing is off or there is no local network.
    QString lanEndpoint() const;

    // Toggles between smart and global (a no-op while the transparent mode is on).
    QCoro::Task<> setProxyMode();
    // Turning on asks first; false when declined, dismissed or not possible here.
    QCoro::Task<bool> setWintunMode(bool on);
    Q_INVOKABLE void setWebsiteNav(bool on);
    void setSocksPort(int port);
    // Takes effect from the next connect.
    Q_INVOKABLE void setAllowLan(bool on);
    // The connect screen's connection notification: permission synchronised, the notification
    // cancelled when it ends up off.
    Q_INVOKABLE void setConnectionNotice(bool on);

    // QML forms.
    Q_INVOKABLE QCoro::QmlTask tapProxyMode();
    Q_INVOKABLE QCoro::QmlTask tapWintunMode();

signals:
    void proxyModeChanged();
    void wintunModeChanged();
    void websiteNavChanged();
    void socksPortChanged();
    void connectionChanged();
    void allowLanChanged();
    void hideAppChanged();
    void lanEndpointChanged();

private:
    Deps m_deps;
    bool m_smartMode = false;
    bool m_wintunMode = false;
    bool m_websiteNav = true;
    int m_socksPort = 0;
    bool m_allowLan = false;
};
