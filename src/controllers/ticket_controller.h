#pragma once
#include "models/ticket.h"
#include "util/lifecycle.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <functional>

class Api;
class AppAlertDialog;
class PendingValue;
struct KivoRpcContext;

// Behind one visit of a ticket's detail screen: the ticket as last loaded or changed here, the
// reply and the close. When a reply or a close went through, the action given by the list
// screen runs once after the visit, so that the list shows the change.
class TicketController : public QObject, public Lifecycle
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(Ticket ticket READ ticket NOTIFY ticketChanged)
    // The close action is offered (waiting or replied tickets).
    Q_PROPERTY(bool closable READ closable NOTIFY ticketChanged)
public:
    static inline const QString kCloseTitle = QStringLiteral("關閉該問題？");
    static inline const QString kCloseContent = QStringLiteral("關閉該問題反饋即表示該問題已解決");

    struct Deps
    {
        const KivoRpcContext &rpc;
        Api &api;
        AppAlertDialog &alerts;
        QString id;                     // the route parameter; "0" when it was missing
        std::function<void()> runOnClose; // may be empty
    };

    explicit TicketController(Deps deps, QObject *parent = nullptr);

    QString id() const { return m_deps.id; }
    const Ticket &ticket() const { return m_ticket; }
    bool closable() const { return m_ticket.state == Ticket::kWaiting || m_ticket.state == Ticket::kReplied; }
    bool changed() const { return m_changed; }

    // The detail screen's load.
    Q_INVOKABLE PendingValue *load();
    // Asks "關閉該問題？" and closes on OK; failures show their notices. Resolves to whether
    // the ticket was closed.
    Q_INVOKABLE QCoro::QmlTask askClose();

    // Fetches the ticket with its replies (never from the response cache).
    QCoro::Task<Ticket> loadTicket();
    // Sends a reply; the ticket then waits for support with the replies the back end answered.
    QCoro::Task<void> response(QString text);
    // Closes the ticket; on failure it stays as it was.
    QCoro::Task<void> close();
    QCoro::Task<bool> _askClose();

    void onClose() override;

signals:
    void ticketChanged();

private:
    void setTicket(Ticket ticket);

    Deps m_deps;
    Ticket m_ticket;
    bool m_changed = false;
};
