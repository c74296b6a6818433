#pragma once
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

class AppAlertDialog;
class LoadingDialog;
class Messenger;
class Router;
class VpnService;

// The one way from a buy, repay or upgrade button to the payment screen: the VPN goes down
// first (after the user agrees), the order is made under the busy dialog, codes the flow knows
// get its own notice, and only a payment map the payment screen can work with opens it.
class PurchaseGate : public QObject
{
    Q_OBJECT
public:
    static inline const QString kPayRoute = QStringLiteral("/pay");
    static inline const QString kDisconnectTitle = QStringLiteral("斷開VPN連線?");
    static inline const QString kDisconnectContent = QStringLiteral("為獲得更好的購買體驗，需要斷開VPN連線");
    static inline const QString kDisconnectOk = QStringLiteral("斷開並繼續");
    // A disconnection that has not finished by then is given up.
    static constexpr std::chrono::milliseconds kDisconnectLimit{30'000};

    struct Deps
    {
        VpnService &vpn;
        AppAlertDialog &alerts;
        LoadingDialog &loading;
        Messenger &messenger;
        Router &router;
        std::chrono::milliseconds disconnectLimit = kDisconnectLimit;
    };

    struct Order
    {
        std::function<QCoro::Task<QVariantMap>()> create; // the remote call that gives the payment map
        QString loadingText;                             // under the busy dialog
        QHash<qint64, QString> refusals;                 // back-end codes with a notice of their own
        QString name;                                    // what is paid for
        std::optional<qint64> amount;                    // when the answer carries none
    };

    enum class Outcome {
        Declined, // the user kept the VPN, it did not go down in time, or a purchase was under way
        Failed,   // reported by a notice
        Refused,  // a code of the flow's refusals; its notice is shown
        Paying,   // the payment screen is open
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        qint64 code = 0; // with Refused
    };

    explicit PurchaseGate(Deps deps, QObject *parent = nullptr);

    QCoro::Task<Result> run(Order order);
    bool busy() const { return m_busy; }

    // The payment screen's arguments from an order answer: name set, amount filled in when
    // absent; none unless the trade number and payment address are non-empty texts and the
    // amount a whole number of cents, not negative.
    static std::optional<QVariantMap> paymentArguments(QVariantMap answer, const QString &name,
                                                       std::optional<qint64> amount);

private:
    QCoro::Task<Result> runOnce(Order order);
    // Asks to stop the VPN unless it is down; true once it is down.
    QCoro::Task<bool> stopVpn();

    Deps m_deps;
    bool m_busy = false;
};
