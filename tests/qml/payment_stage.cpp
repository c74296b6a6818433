#include "payment_stage.h"

#include "http_test_server.h"
#include "rpc_client_stack.h"

#include "app/clipboard.h"
#include "app/loading_dialog.h"
#include "app/url_opener.h"
#include "controllers/orders_controller.h"
#include "controllers/pay_controller.h"
#include "platform/url_launcher.h"
#include "rpc/order_proxy.h"
#include "services/vpn_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
HttpTestServer::Reply result(const QJsonValue &value, int delayMs = 0)
{
    return {.status = 200,
            .headers = {{"Content-Type", "application/json"}},
            .body = QJsonDocument(QJsonObject{{QStringLiteral("result"), value}}).toJson(QJsonDocument::Compact),
            .delayMs = delayMs};
}
} // namespace

// Opens nothing: a test or a scene must not start the machine's browser.
class QuietLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &) override { return true; }
};

PaymentStage::PaymentStage(PlansStage::Ui ui, const QVariantMap &fixture, QObject *parent)
    : QObject(parent), m_ui(ui), m_fixture(fixture), m_server(std::make_unique<HttpTestServer>()),
      m_stack(std::make_unique<RpcClientStack>()), m_launcher(std::make_unique<QuietLauncher>()),
      m_clipboard(std::make_unique<Clipboard>())
{
    m_server->listen();
    m_server->setReply("/api/v2/orders/list", result(QJsonArray::fromVariantList(fixture.value("orders").toList())));
    m_server->setReply("/api/v1/orders/query", result(QJsonObject{{"state", fixture.value("state", 1).toInt()}},
                                                      fixture.value("queryDelayMs").toInt()));
    if (fixture.contains("repay"))
        m_server->setReply("/api/v1/orders/repay", result(QJsonObject::fromVariantMap(fixture.value("repay").toMap())));
    m_stack->connectTo(m_server->baseUrl());
    m_stack->openSettings();
    m_stack->session->setToken(QStringLiteral("token-1"), 1);
    m_links = std::make_unique<UrlOpener>(ui.router, *m_launcher, *m_clipboard, ui.messenger);
    m_vpn = std::make_unique<VpnService>(*m_stack->settings, VpnService::Modes(), nullptr);
    m_loading = std::make_unique<LoadingDialog>(ui.router, ui.messenger);
}

PaymentStage::~PaymentStage()
{
    if (m_pay)
        m_pay->onClose();
}

PayController *PaymentStage::pay(const QVariantMap &args)
{
    if (m_pay)
        return m_pay.get();
    const KivoRpcContext &rpc = *m_stack->rpc;
    m_pay = std::make_unique<PayController>(
        PayController::Deps{
            .query = [&rpc](const QString &no, bool force) { return OrderProxy(rpc).query(no, force); },
            .updatePlans = []() -> QCoro::Task<bool> { co_return true; },
            .alerts = m_ui.alerts,
            .router = m_ui.router,
            .links = *m_links,
            .messenger = m_ui.messenger,
            .interval = std::chrono::milliseconds(m_fixture.value("intervalMs", 30000).toInt()),
        },
        args, 0);
    m_pay->onInit();
    return m_pay.get();
}

OrdersController *PaymentStage::orders()
{
    if (!m_orders)
        m_orders = std::make_unique<OrdersController>(OrdersController::Deps{
            .rpc = *m_stack->rpc,
            .gate = {.vpn = *m_vpn, .alerts = m_ui.alerts, .loading = *m_loading, .messenger = m_ui.messenger,
                     .router = m_ui.router},
        });
    return m_orders.get();
}
