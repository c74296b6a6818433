#include "controllers/orders_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/pending_value.h"
#include "app/service_registry.h"
#include "controllers/controller_rpc.h"
#include "rpc/order_proxy.h"
#include "services/session_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/datetime.h"
#include "util/detached.h"

#include <QPointer>

namespace {
QVariantList listOf(const QList<Order> &orders)
{
    QVariantList list;
    for (const Order &order : orders)
        list << QVariant::fromValue(order);
    return list;
}
} // namespace

OrdersController::OrdersController(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_gate(new PurchaseGate(m_deps.gate, this))
{
}

OrdersController *OrdersController::create(ServiceRegistry &registry)
{
    const auto found = registry.findAll<Api, AppAlertDialog, AppInfo, SessionService, VpnService, LoadingDialog,
                                        NoticeMessenger>();
    if (!found)
        return nullptr;
    auto &[api, alerts, appInfo, session, vpn, loading, messenger] = *found;
    return new OrdersController({
        .rpc = controllerRpc(appInfo, session),
        .gate = {.vpn = vpn, .alerts = alerts, .loading = loading, .messenger = messenger, .router = api.router()},
    });
}

QVariantList OrdersController::ordersList() const
{
    return listOf(m_orders);
}

QVariantList OrdersController::paidList() const
{
    return listOf(m_paid);
}

QVariantList OrdersController::payingList() const
{
    return listOf(m_paying);
}

QVariantList OrdersController::cancelledList() const
{
    return listOf(m_cancelled);
}

PendingValue *OrdersController::load(bool forceRefresh)
{
    return PendingValue::track(_load(forceRefresh), this);
}

QCoro::Task<bool> OrdersController::_load(bool forceRefresh)
{
    QPointer<OrdersController> self(this);
    auto listing = OrderProxy(m_deps.rpc).list(forceRefresh);
    QList<Order> orders = co_await std::move(listing);
    if (!self)
        co_return true;
    m_orders = std::move(orders);
    _orderSort();
    co_return true;
}

void OrdersController::_orderSort()
{
    m_paid.clear();
    m_paying.clear();
    m_cancelled.clear();
    for (const Order &order : std::as_const(m_orders)) {
        switch (order.state) {
        case Order::kPaying: m_paying << order; break;
        case Order::kPaid: m_paid << order; break;
        case Order::kCancelled: m_cancelled << order; break;
        default: break; // refunded and unknown states: only under "全部"
        }
    }
    emit ordersChanged();
}

void OrdersController::buy(const QVariant &order)
{
    detached(_buy(order.value<Order>()), "repayment");
}

QCoro::Task<PurchaseGate::Result> OrdersController::_buy(Order order)
{
    PurchaseGate::Order repayment{
        .create = [rpc = &m_deps.rpc, id = order.id] { return OrderProxy(*rpc).repay(id); },
        .loadingText = kFetchingOrder,
        .refusals = {{kNotFoundCode, kNotFound}, {kCannotPayCode, kCannotPay}},
        .name = order.name,
        // The answer may lack the amount: the order's own is the one to pay.
        .amount = order.amount,
    };
    auto paying = m_gate->run(std::move(repayment));
    co_return co_await std::move(paying);
}

QString OrdersController::createdText(const QVariant &order)
{
    return toLocalString(order.value<Order>().createdAt);
}
