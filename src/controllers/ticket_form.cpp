#include "controllers/ticket_form.h"

#include "app/api.h"
#include "app/router.h"
#include "rpc/jrpc_error.h"
#include "util/logger.h"
#include "util/messenger.h"
#include "util/network_error.h"

#include <QCoroTimer>
#include <QPointer>

TicketForm::TicketForm(Deps deps, QObject *parent) : QObject(parent), m_deps(deps) {}

bool TicketForm::filled(const QString &text)
{
    return !text.trimmed().isEmpty();
}

QCoro::Task<bool> TicketForm::run(Submission submission)
{
    if (m_busy)
        co_return false;
    QPointer<TicketForm> self(this);
    const Deps deps = m_deps;
    setBusy(true);
    bool sent = false;
    try {
        // A lapsed session gives false here and logs out: that is no success.
        auto guarded = deps.api.sessionGuard(std::move(submission.send));
        sent = co_await std::move(guarded);
    } catch (const JrpcError &e) {
        if (self && screenOpen())
            e.code() == kTooManyOpen ? deps.messenger.show(submission.refusal) : deps.messenger.showServiceError();
    } catch (const NetworkError &) {
        if (self && screenOpen())
            deps.messenger.showWithUrl();
    } catch (const std::exception &e) {
        // Not a failure the user can act on; the form must still leave its busy state.
        qCWarning(lcApp) << "ticket submission failed:" << e.what();
    }
    if (sent && submission.pause.count() > 0)
        co_await QCoro::sleepFor(submission.pause);
    const bool open = self && screenOpen();
    if (sent && open) {
        if (submission.done)
            submission.done();
        deps.messenger.show(kDoneText);
        leave();
    }
    if (self)
        setBusy(false);
    co_return sent && open;
}

bool TicketForm::screenOpen() const
{
    const QList<RouteEntry> &stack = m_deps.router.stack();
    return std::any_of(stack.cbegin(), stack.cend(), [this](const RouteEntry &e) { return e.uid == m_deps.routeUid; });
}

void TicketForm::leave()
{
    // Only from the top: a screen opened over this one meanwhile stays where the user put it.
    Router &router = m_deps.router;
    const QList<RouteEntry> &stack = router.stack();
    const auto page = std::find_if(stack.crbegin(), stack.crend(), [](const RouteEntry &e) { return !e.dialog; });
    if (page == stack.crend() || page->uid != m_deps.routeUid)
        return;
    while (router.isDialogOnTop())
        router.pop();
    router.pop();
}

void TicketForm::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
