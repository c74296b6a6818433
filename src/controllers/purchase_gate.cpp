#include "controllers/purchase_gate.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/router.h"
#include "models/json_fields.h"
#include "rpc/jrpc_error.h"
#include "services/vpn_service.h"
#include "util/logger.h"
#include "util/messenger.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <cmath>

namespace {
// disconnect() refuses during a mode switch or a bring-up, and the modes report their state
// afterwards: the state is looked at again this often.
constexpr std::chrono::milliseconds kVpnPoll{100};

const QString kName = QStringLiteral("name");
const QString kAmount = QStringLiteral("amount");
const QString kOutTradeNo = QStringLiteral("outTradeNo");
const QString kData = QStringLiteral("data");

// What order creation came to, when the busy dialog has not reported it already.
struct Answer
{
    QVariantMap payment;
    std::optional<qint64> refused; // a code the flow answers itself
    bool malformed = false;        // not a map at all
};

QCoro::Task<Answer> createOrder(std::function<QCoro::Task<QVariantMap>()> create, QList<qint64> refusals)
{
    Answer answer;
    try {
        QVariantMap payment = co_await create();
        answer.payment = std::move(payment);
    } catch (const JrpcError &e) {
        if (!refusals.contains(e.code()))
            throw;
        answer.refused = e.code();
    } catch (const ModelTypeError &e) {
        qCWarning(lcApp) << "order answer is no payment map:" << e.what();
        answer.malformed = true;
    }
    co_return answer;
}

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
}

// A whole, non-negative number of cents: a JSON integer, or a JSON number without a fraction.
std::optional<qint64> wholeCents(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        const qint64 cents = value.toLongLong();
        return cents >= 0 ? std::optional<qint64>(cents) : std::nullopt;
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d < 0 || d != std::floor(d) || d >= 9.0e18)
            return std::nullopt;
        return qint64(d);
    }
    default: return std::nullopt;
    }
}
} // namespace

PurchaseGate::PurchaseGate(Deps deps, QObject *parent) : QObject(parent), m_deps(deps) {}

std::optional<QVariantMap> PurchaseGate::paymentArguments(QVariantMap answer, const QString &name,
                                                          std::optional<qint64> amount)
{
    answer.insert(kName, name);
    const QVariant given = answer.value(kAmount);
    if ((!given.isValid() || given.isNull()) && amount)
        answer.insert(kAmount, *amount);
    // The payment screen polls by the trade number and pays at the address: without them it
    // would wait for ever on an order it cannot see.
    const std::optional<qint64> cents = wholeCents(answer.value(kAmount));
    if (!isText(answer.value(kOutTradeNo)) || !isText(answer.value(kData)) || !cents)
        return std::nullopt;
    answer.insert(kAmount, *cents);
    return answer;
}

QCoro::Task<PurchaseGate::Result> PurchaseGate::run(Order order)
{
    if (m_busy)
        co_return Result{.outcome = Outcome::Declined};
    m_busy = true;
    QPointer<PurchaseGate> self(this);
    Result result;
    try {
        result = co_await runOnce(std::move(order));
    } catch (...) {
        if (self)
            m_busy = false;
        throw;
    }
    if (self)
        m_busy = false;
    co_return result;
}

QCoro::Task<PurchaseGate::Result> PurchaseGate::runOnce(Order order)
{
    QPointer<PurchaseGate> self(this);
    auto stopping = stopVpn();
    const bool down = co_await std::move(stopping);
    // Checked again with nothing awaited in between: no order while a connection is up.
    if (!self || !down || !m_deps.vpn.isStopped())
        co_return Result{.outcome = Outcome::Declined};

    auto creating = m_deps.loading.show(createOrder(order.create, order.refusals.keys()), order.loadingText);
    const std::optional<Answer> answer = co_await std::move(creating);
    if (!self || !answer) // the busy dialog has reported the failure
        co_return Result{.outcome = Outcome::Failed};
    if (answer->refused) {
        m_deps.messenger.show(order.refusals.value(*answer->refused));
        co_return Result{.outcome = Outcome::Refused, .code = *answer->refused};
    }
    const std::optional<QVariantMap> arguments =
        answer->malformed ? std::nullopt : paymentArguments(answer->payment, order.name, order.amount);
    if (!arguments) {
        // Keys only: the payment address may carry a signed token.
        qCWarning(lcApp) << "order answer cannot be paid; it holds" << answer->payment.keys();
        m_deps.messenger.showServiceError();
        co_return Result{.outcome = Outcome::Failed};
    }
    m_deps.router.push(kPayRoute, {}, *arguments);
    co_return Result{.outcome = Outcome::Paying};
}

QCoro::Task<bool> PurchaseGate::stopVpn()
{
    if (m_deps.vpn.isStopped())
        co_return true;
    QPointer<PurchaseGate> self(this);
    AlertOptions options;
    options.title = kDisconnectTitle;
    options.content = kDisconnectContent;
    options.okLabel = kDisconnectOk;
    options.cancelLabel = AppAlertDialog::kCancel;
    auto asking = m_deps.alerts.show(std::move(options));
    const std::optional<bool> agreed = co_await std::move(asking);
    if (!self || !agreed.value_or(false))
        co_return false;

    QPointer<VpnService> vpn(&m_deps.vpn);
    const std::chrono::milliseconds limit = m_deps.disconnectLimit;
    QElapsedTimer waited;
    waited.start();
    while (vpn && !vpn->isStopped()) {
        if (waited.elapsed() > limit.count()) {
            qCWarning(lcApp) << "the VPN did not go down for the purchase; state" << vpn->stateIndex();
            co_return false;
        }
        if (vpn->isConnected() && !vpn->switching()) {
            auto stop = vpn->disconnect();
            co_await std::move(stop);
            if (!vpn || vpn->isStopped())
                break;
        }
        co_await QCoro::sleepFor(kVpnPoll);
    }
    co_return self && vpn;
}
