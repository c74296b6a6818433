#pragma once
#include "util/lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

class AppAlertDialog;
class VpnService;

// Turns a request to close the window into a confirmation while a connection is up.
class MainController : public QObject, public Lifecycle
{
    Q_OBJECT
public:
    static inline const QString kCloseTitle = QStringLiteral("結束應用程式");
    static inline const QString kCloseText = QStringLiteral("結束應用程式後VPN連線將斷開");
    static inline const QString kCloseConfirm = QStringLiteral("結束");

    // terminate ends the process.
    MainController(VpnService &vpn, AppAlertDialog &alerts, std::function<void()> terminate, QObject *parent = nullptr);

    Q_INVOKABLE void requestClose();
    QCoro::Task<void> tryClose();

private:
    VpnService &m_vpn;
    AppAlertDialog &m_alerts;
    std::function<void()> m_terminate;
};
