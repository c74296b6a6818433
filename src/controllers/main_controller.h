#pragma once
#include "util/lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <QtQml/qqmlregistration.h>

class AppAlertDialog;
class NetworkTestController;
class PlatformChannelService;
class VpnService;

// Turns a request to close the window into a confirmation while a connection is up.
class MainController : public QObject, public Lifecycle
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
public:
    static inline const QString kCloseTitle = QStringLiteral("結束應用程式");
    static inline const QString kCloseText = QStringLiteral("結束應用程式後VPN連線將斷開");
    static inline const QString kCloseConfirm = QStringLiteral("結束");

    // speedTest answers the network test's controller when there is one.
    MainController(VpnService &vpn, AppAlertDialog &alerts, PlatformChannelService &channel,
                   std::function<NetworkTestController *()> speedTest, QObject *parent = nullptr);

    // Closing the window goes through tryClose while this controller exists.
    void onInit() override;
    void onClose() override;

    QCoro::Task<void> tryClose();

private:
    VpnService &m_vpn;
    AppAlertDialog &m_alerts;
    PlatformChannelService &m_channel;
    std::function<NetworkTestController *()> m_speedTest;
};
