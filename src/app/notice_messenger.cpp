#include "app/notice_messenger.h"

#include "app/router.h"

NoticeMessenger::NoticeMessenger(Router &router, QObject *parent) : QObject(parent), m_router(router) {}

void NoticeMessenger::show(const QString &text)
{
    if (hasLayer())
        emit noticeRequested(text, {}, {}, kDisplayMs);
}

void NoticeMessenger::showWithUrl()
{
    // On the diagnosis screen the user is already where the notice would send them.
    if (!hasLayer() || m_router.currentRoute().contains(QStringLiteral("diagnose")))
        return;
    showWithAction(kNetworkErrorText, kDiagnoseLabel, kDiagnoseRoute);
}

void NoticeMessenger::showWithAction(const QString &text, const QString &actionLabel, const QString &route)
{
    if (!hasLayer())
        return;
    // No action to a screen the user is on, nor to one the client does not have.
    const bool offered = m_router.currentRoute() != route && m_router.knowsRoute(route);
    emit noticeRequested(text, offered ? actionLabel : QString(), offered ? route : QString(), kNetworkDisplayMs);
}

void NoticeMessenger::runAction(const QString &route)
{
    if (!route.isEmpty())
        m_router.push(route);
}
