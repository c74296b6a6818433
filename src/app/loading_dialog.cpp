#include "app/loading_dialog.h"

#include "app/router.h"

LoadingDialog::LoadingDialog(Router &router, Messenger &messenger, QObject *parent)
    : QObject(parent), m_router(router), m_messenger(messenger)
{
}

int LoadingDialog::open(const QString &text)
{
    return m_router.pushDialog({}, kSource, {{QStringLiteral("text"), text}});
}

void LoadingDialog::close(int uid)
{
    m_router.closeDialog(uid);
}

bool LoadingDialog::report(const std::exception_ptr &failure)
{
    switch (classifyFailure(failure)) {
    case FailureKind::Network:
        m_messenger.showWithUrl();
        return true;
    case FailureKind::Service:
    case FailureKind::SessionExpired:
        m_messenger.showServiceError();
        return true;
    case FailureKind::Unknown:
        return false;
    }
    return false;
}
