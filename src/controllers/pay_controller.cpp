#include "controllers/pay_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/url_opener.h"
#include "controllers/controller_rpc.h"
#include "models/json_fields.h"
#include "models/order.h"
#include "rpc/jrpc_error.h"
#include "rpc/order_proxy.h"
#include "services/session_service.h"
#include "services/user_service.h"
#include "util/app_info.h"
#include "util/currency.h"
#include "util/detached.h"
#include "util/logger.h"
#include "util/network_error.h"

#include <QGuiApplication>
#include <QPointer>

namespace {
const QString kPaidContent = QStringLiteral("為防止您的帳號丟失，請妥善保管好您的付款憑證");
const QString kShowPlans = QStringLiteral("查看套餐");
const QString kPendingContent = QStringLiteral("請確認是否支付成功或者稍後在訂單紀錄裏查看訂單狀態");
const QString kShowOrders = QStringLiteral("查看訂單");
const QString kLeaveContent = QStringLiteral("若已完成支付，退出此界面並不影響支付結果");
} // namespace

PayController::PayController(Deps deps, const QVariantMap &args, int routeUid, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_payment(Payment::fromArguments(args)), m_routeUid(routeUid)
{
    m_timer.setInterval(m_deps.interval);
    connect(&m_timer, &QTimer::timeout, this, &PayController::checkSilently);
}

PayController *PayController::create(ServiceRegistry &registry, const QVariantMap &args, int routeUid)
{
    const auto found =
        registry.findAll<AppInfo, SessionService, UserService, Api, AppAlertDialog, UrlOpener, NoticeMessenger>();
    if (!found)
        return nullptr;
    auto &[appInfo, session, users, api, alerts, links, messenger] = *found;
    const KivoRpcContext &rpc = controllerRpc(appInfo, session);
    return new PayController(
        {
            .query = [&rpc](const QString &outTradeNo, bool force) { return OrderProxy(rpc).query(outTradeNo, force); },
            .updatePlans = [&users] { return users.updatePlans(); },
            .alerts = alerts,
            .router = api.router(),
            .links = links,
            .messenger = messenger,
        },
        args, routeUid);
}

void PayController::onInit()
{
    if (m_payment.isWebPage())
        launch();
    startTimer();
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = connect(app, &QGuiApplication::applicationStateChanged, this,
                              &PayController::onApplicationStateChanged);
}

void PayController::onClose()
{
    m_closed = true;
    disconnect(m_lifecycle);
    cancelTimer();
}

QString PayController::amountText() const
{
    return Currency::toCurrency(m_payment.amount);
}

void PayController::launch()
{
    m_deps.links.openWebUrl(m_payment.data);
}

void PayController::startTimer()
{
    if (m_closed || m_paid || m_settled)
        return;
    m_timer.start(); // restarts a running timer
    emit pollingChanged();
}

void PayController::cancelTimer()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit pollingChanged();
}

void PayController::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void PayController::checkSilently()
{
    if (m_running == Check::None && !m_paid && !m_closed)
        runCheck(Check::Silent);
}

void PayController::checkOrder()
{
    if (m_checking || m_closed)
        return;
    setChecking(true);
    if (m_paid) {
        // The answer is known: asking the server again could only repeat it.
        setChecking(false);
        detached(showCompleted(), "payment outcome");
        return;
    }
    // A silent check under way answers first; checkEnded() runs this one after it.
    if (m_running == Check::None)
        runCheck(Check::User);
}

void PayController::runCheck(Check kind)
{
    detached(_checkOrder(kind == Check::User), "payment check");
}

QCoro::Task<bool> PayController::_checkOrder(bool force)
{
    if (m_running != Check::None)
        co_return false;
    const Check kind = force ? Check::User : Check::Silent;
    m_running = kind;
    QPointer<PayController> self(this);
    auto asking = ask(force);
    const bool paid = co_await std::move(asking);
    if (self)
        checkEnded(kind);
    co_return paid;
}

void PayController::checkEnded(Check kind)
{
    m_running = Check::None;
    if (!m_checking)
        return;
    // The user pressed the button while a silent check ran: now their own, unless that one
    // found the order paid.
    if (kind == Check::Silent && !m_paid && !m_closed)
        runCheck(Check::User);
    else
        setChecking(false);
}

QCoro::Task<bool> PayController::ask(bool force)
{
    QPointer<PayController> self(this);
    qint64 state = OrderProxy::kUnknownState;
    try {
        auto asking = m_deps.query(m_payment.outTradeNo, force);
        state = co_await std::move(asking);
    } catch (const JrpcError &e) {
        qCInfo(lcApp) << "order query answered" << e.code() << "- not paid yet";
    } catch (const ModelTypeError &) {
        qCWarning(lcApp) << "order query answer holds no readable state - not paid yet";
    } catch (const NetworkError &) {
        qCInfo(lcApp) << "order query did not get through";
        if (self && force && !m_closed)
            m_deps.messenger.showWithUrl();
        co_return false;
    } catch (const std::exception &e) {
        qCWarning(lcApp) << "order query failed:" << e.what();
        co_return false;
    }
    if (!self || m_closed)
        co_return state == Order::kPaid;

    if (state == Order::kPaid) {
        try {
            auto refresh = m_deps.updatePlans();
            co_await std::move(refresh);
        } catch (const JrpcError &e) {
            qCInfo(lcApp) << "plans refresh after payment answered" << e.code();
        } catch (const NetworkError &) {
            // The new plan is not known yet: the next check tries again.
            qCInfo(lcApp) << "plans refresh after payment did not get through";
            if (self && force && !m_closed)
                m_deps.messenger.showWithUrl();
            co_return false;
        } catch (const std::exception &e) {
            qCWarning(lcApp) << "plans refresh after payment failed:" << e.what();
        }
        if (!self || m_closed)
            co_return true;
        m_paid = true;
        cancelTimer();
        emit paidChanged();
        detached(showCompleted(), "payment outcome");
        co_return true;
    }

    if (state == Order::kCancelled || state == Order::kRefunded) {
        // It can no longer be paid: polling would go on for ever.
        m_settled = true;
        cancelTimer();
    }
    if (force)
        showPending();
    co_return false;
}

void PayController::onApplicationStateChanged(Qt::ApplicationState state)
{
    const Qt::ApplicationState before = std::exchange(m_appState, state);
    // A desktop window that merely lost the focus stays in the foreground: the timer runs on.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        if (!m_paused)
            paused();
    } else if (state == Qt::ApplicationActive && before != Qt::ApplicationActive) {
        // Back from the background, or from the phone or the browser the user paid with.
        resumed();
    }
}

void PayController::paused()
{
    m_paused = true;
    cancelTimer();
}

void PayController::resumed()
{
    m_paused = false;
    if (m_paid || m_settled || m_closed)
        return;
    // Whatever this check comes to (a failed one included), polling goes on unless it finds
    // the order paid or settled.
    startTimer();
    checkSilently();
}

void PayController::closeDialogs()
{
    Router &router = m_deps.router;
    while (router.isDialogOnTop())
        router.pop();
}

void PayController::backHome()
{
    Router &router = m_deps.router;
    if (router.contains(kHomeRoute))
        router.popUntil(kHomeRoute);
    else
        router.replaceAll(kHomeRoute);
}

QCoro::Task<void> PayController::showCompleted()
{
    QPointer<PayController> self(this);
    closeDialogs();
    AlertOptions options;
    options.title = kPaidTitle;
    options.content = kPaidContent;
    options.cancelLabel = kShowPlans;
    options.okLabel = AppAlertDialog::kOk;
    auto asking = m_deps.alerts.show(std::move(options));
    const std::optional<bool> answer = co_await std::move(asking);
    if (!self || m_closed || !answer)
        co_return;
    Router &router = m_deps.router;
    backHome();
    if (!*answer)
        router.push(kUserPlansRoute);
}

void PayController::showPending()
{
    closeDialogs();
    AlertOptions options;
    options.title = kPendingTitle;
    options.content = kPendingContent;
    options.cancelLabel = kShowOrders;
    // The orders screen takes the dialog's place, above the payment screen, which polls on.
    options.onCancel = [router = &m_deps.router] { router->replaceTop(kOrdersRoute); };
    detached(m_deps.alerts.show(std::move(options)), "payment outcome");
}

void PayController::requestLeave()
{
    detached(_leave(), "leaving payment");
}

QCoro::Task<void> PayController::_leave()
{
    QPointer<PayController> self(this);
    AlertOptions options;
    options.title = kLeaveTitle;
    options.content = kLeaveContent;
    auto asking = m_deps.alerts.show(std::move(options));
    const std::optional<bool> answer = co_await std::move(asking);
    if (!self || m_closed || answer != true)
        co_return;
    m_deps.router.leave(m_routeUid);
}
