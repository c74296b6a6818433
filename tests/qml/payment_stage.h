#pragma once
#include "plans_stage.h"

#include <QObject>
#include <QVariantMap>
#include <memory>

class Clipboard;
class HttpTestServer;
class LoadingDialog;
class OrdersController;
class PayController;
class QuietLauncher;
class UrlOpener;
class VpnService;
struct RpcClientStack;

// A payment controller or an orders controller for QML tests and screenshot scenes, whose calls
// reach a scripted loopback server. The fixture holds "orders" (order records), "state" (what
// orders.query answers, 1 unless given), "queryDelayMs", "repay" (the payment map orders.repay
// answers) and "intervalMs" (the polling interval). Payment pages are never opened.
class PaymentStage : public QObject
{
    Q_OBJECT
public:
    PaymentStage(PlansStage::Ui ui, const QVariantMap &fixture, QObject *parent = nullptr);
    ~PaymentStage() override;

    // Made once; args are the payment screen's route arguments.
    PayController *pay(const QVariantMap &args);
    OrdersController *orders();

private:
    PlansStage::Ui m_ui;
    QVariantMap m_fixture;
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<RpcClientStack> m_stack;
    std::unique_ptr<QuietLauncher> m_launcher;
    std::unique_ptr<Clipboard> m_clipboard;
    std::unique_ptr<UrlOpener> m_links;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<LoadingDialog> m_loading;
    std::unique_ptr<PayController> m_pay;
    std::unique_ptr<OrdersController> m_orders;
};
