#pragma once
#include "controllers/payment.h"
#include "util/lifecycle.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

class AppAlertDialog;
class Messenger;
class Router;
class ServiceRegistry;
class UrlOpener;

// Behind the payment screen: shows what is paid and how, opens the payment page, and finds out
// whether the order was paid: every interval while the application is in the foreground, when
// it comes back, and when the user says they have paid.
//
// One check runs at a time. Once a check sees the order paid, the screen is paid for good: no
// later check, no other outcome. A cancelled or refunded order is not polled any more.
class PayController : public QObject, public Lifecycle
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the route binding")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString amountText READ amountText CONSTANT)
    Q_PROPERTY(QString caption READ caption CONSTANT)
    Q_PROPERTY(QString appButton READ appButton CONSTANT)
    Q_PROPERTY(QString codeText READ codeText CONSTANT)
    // The user's check ("已完成付款") is under way.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(bool paid READ paid NOTIFY paidChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY pollingChanged)
public:
    static constexpr std::chrono::milliseconds kInterval{30'000};
    static inline const QString kOrdersRoute = QStringLiteral("/personal/orders");
    static inline const QString kHomeRoute = QStringLiteral("/home");
    static inline const QString kUserPlansRoute = QStringLiteral("/personal/plans");
    static inline const QString kPaidTitle = QStringLiteral("支付成功");
    static inline const QString kPendingTitle = QStringLiteral("訂單支付遇到問題？");
    static inline const QString kLeaveTitle = QStringLiteral("退出支付嗎？");

    struct Deps
    {
        // orders.query: the order's state; back-end and network failures are thrown.
        std::function<QCoro::Task<qint64>(const QString &outTradeNo, bool force)> query;
        // UserService.updatePlans
        std::function<QCoro::Task<bool>()> updatePlans;
        AppAlertDialog &alerts;
        Router &router;
        UrlOpener &links;
        Messenger &messenger;
        std::chrono::milliseconds interval = kInterval;
    };

    // routeUid: the payment route this controller belongs to (leaving closes that one only).
    PayController(Deps deps, const QVariantMap &args, int routeUid, QObject *parent = nullptr);
    // From the registered services; null when one is missing.
    static PayController *create(ServiceRegistry &registry, const QVariantMap &args, int routeUid);

    // Opens a payment page at once and starts polling; watches the application's state.
    void onInit() override;
    void onClose() override;

    const Payment &payment() const { return m_payment; }
    QString name() const { return m_payment.name; }
    QString amountText() const;
    QString caption() const { return m_payment.caption(); }
    QString appButton() const { return m_payment.appButton(); }
    QString codeText() const { return m_payment.codeText(); }
    bool checking() const { return m_checking; }
    bool paid() const { return m_paid; }
    bool polling() const { return m_timer.isActive(); }

    // The payment buttons: the payment page in the browser, or its address copied.
    Q_INVOKABLE void launch();
    // "已完成付款": always answers. Runs by itself; a press while one runs does nothing.
    Q_INVOKABLE void checkOrder();
    // The back request: asks whether to leave; only "確定" closes the screen.
    Q_INVOKABLE void requestLeave();

    void onApplicationStateChanged(Qt::ApplicationState state);

    // One query, and the plans refresh when it finds the order paid; true when paid. force:
    // the user asked, so every outcome is shown. Does nothing while another check runs.
    QCoro::Task<bool> _checkOrder(bool force);
    QCoro::Task<void> _leave();

signals:
    void checkingChanged();
    void paidChanged();
    void pollingChanged();

private:
    enum class Check { None, Silent, User };

    void startTimer();
    void cancelTimer();
    // A silent check, unless one runs already.
    void checkSilently();
    void runCheck(Check kind);
    void checkEnded(Check kind);
    // The query and what its answer leads to: the plans refresh, the outcome dialog, the end of
    // polling.
    QCoro::Task<bool> ask(bool force);
    void setChecking(bool checking);
    void paused();
    void resumed();
    void closeDialogs();
    void backHome();
    QCoro::Task<void> showCompleted();
    void showPending();

    Deps m_deps;
    Payment m_payment;
    int m_routeUid;
    QTimer m_timer;
    Check m_running = Check::None;
    bool m_checking = false;  // the user pressed the button and has no answer yet
    bool m_paid = false;
    bool m_settled = false;   // cancelled or refunded: nothing to poll for
    bool m_paused = false;    // hidden or suspended
    bool m_closed = false;    // the route left
    Qt::ApplicationState m_appState = Qt::ApplicationActive;
    QMetaObject::Connection m_lifecycle;
};
