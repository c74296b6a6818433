#include "controllers/main_controller.h"

#include "app/app_alert_dialog.h"
#include "services/vpn_service.h"

#include <QPointer>

MainController::MainController(VpnService &vpn, AppAlertDialog &alerts, std::function<void()> terminate, QObject *parent)
    : QObject(parent), m_vpn(vpn), m_alerts(alerts), m_terminate(std::move(terminate))
{
}

void MainController::requestClose()
{
    tryClose();
}

QCoro::Task<void> MainController::tryClose()
{
    if (m_vpn.isStopped()) {
        m_terminate();
        co_return;
    }
    QPointer<MainController> self(this);
    AlertOptions options;
    options.title = kCloseTitle;
    options.content = kCloseText;
    options.okLabel = kCloseConfirm;
    options.cancelLabel = AppAlertDialog::kCancel;
    options.reuse = true;
    auto alert = m_alerts.show(options);
    const std::optional<bool> confirmed = co_await std::move(alert);
    if (!self || confirmed != true)
        co_return;
    QPointer<VpnService> vpn(&m_vpn);
    auto stop = vpn->disconnect();
    co_await std::move(stop);
    if (self)
        m_terminate();
}
