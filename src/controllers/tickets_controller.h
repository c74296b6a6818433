#pragma once
#include "models/ticket.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>

class PendingValue;
struct KivoRpcContext;

// Behind the ticket list: every ticket in the back end's order, and the waiting, replied and
// closed ones for their tabs, all refilled by each load. A ticket in any other state is listed
// among all tickets only.
class TicketsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList all READ all NOTIFY ticketsChanged)
    Q_PROPERTY(QVariantList waiting READ waiting NOTIFY ticketsChanged)
    Q_PROPERTY(QVariantList replied READ replied NOTIFY ticketsChanged)
    Q_PROPERTY(QVariantList closed READ closed NOTIFY ticketsChanged)
    // The latest load, which the list screen shows (busy, content or error).
    Q_PROPERTY(PendingValue *future READ future NOTIFY futureChanged)
public:
    explicit TicketsController(const KivoRpcContext &rpc, QObject *parent = nullptr);

    const QList<Ticket> &tickets() const { return m_tickets; }
    QVariantList all() const { return m_all; }
    QVariantList waiting() const { return m_waiting; }
    QVariantList replied() const { return m_replied; }
    QVariantList closed() const { return m_closed; }
    PendingValue *future() const { return m_future; }

    // Starts a load (force: past the response cache) and makes it the one the screen shows.
    Q_INVOKABLE PendingValue *load(bool force);
    // Fetches the list and refills the tabs; true once done.
    QCoro::Task<bool> _load(bool force);

signals:
    void ticketsChanged();
    void futureChanged();

private:
    void refill(QList<Ticket> tickets);

    const KivoRpcContext &m_rpc;
    QList<Ticket> m_tickets;
    QVariantList m_all;
    QVariantList m_waiting;
    QVariantList m_replied;
    QVariantList m_closed;
    PendingValue *m_future = nullptr;
};
