#include "controllers/main_controller.h"

#include "app/app_alert_dialog.h"
#include "controllers/network_test_controller.h"
#include "services/platform_channel.h"
#include "services/vpn_service.h"
#include "services/vpn_shutdown.h"

#include <QPointer>

MainController::MainController(VpnService &vpn, AppAlertDialog &alerts, PlatformChannelService &channel,
                               std::function<NetworkTestController *()> speedTest, QObject *parent)
    : QObject(parent), m_vpn(vpn), m_alerts(alerts), m_channel(channel), m_speedTest(std::move(speedTest))
{
}

void MainController::onInit()
{
    m_channel.setCloseHandler([this] { return tryClose(); });
}

void MainController::onClose()
{
    m_channel.setCloseHandler({});
}

QCoro::Task<void> MainController::tryClose()
{
    QPointer<MainController> self(this);
    PlatformChannelService &channel = m_channel; // lives for the whole process
    // A running test has its own connection up: it winds down first.
    if (QPointer<NetworkTestController> test = m_speedTest ? m_speedTest() : nullptr;
        test && test->state() == NetworkTestController::running) {
        co_await test->cancelTest();
        if (!self)
            co_return;
    }
    if (m_vpn.isStopped()) {
        co_await channel.terminate();
        co_return;
    }
    channel.showWindow();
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
    co_await disconnectWhenSettled(m_vpn);
    co_await channel.terminate();
}
