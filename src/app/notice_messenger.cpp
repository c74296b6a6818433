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
    emit noticeRequested(kNetworkErrorText, kDiagnoseLabel, kDiagnoseRoute, kNetworkDisplayMs);
}

void NoticeMessenger::showWithAction(const QString &text, const QString &actionLabel, const QString &route)
{
    if (!hasLayer())
        return;
    const bool there = m_router.currentRoute() == route;
    emit noticeRequested(text, there ? QString() : actionLabel, there ? QString() : route, kNetworkDisplayMs);
}

void NoticeMessenger::runAction(const QString &route)
{
    if (!route.isEmpty())
        m_router.push(route);
}
