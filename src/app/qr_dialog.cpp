#include "app/qr_dialog.h"

#include "app/router.h"

QrDialog::QrDialog(Router &router, QObject *parent) : QObject(parent), m_router(router)
{
}

int QrDialog::open(const QString &text, const QColor &color)
{
    return m_router.pushDialog({}, kSource, {{QStringLiteral("text"), text}, {QStringLiteral("color"), color}});
}

void QrDialog::close(int uid)
{
    m_router.closeDialog(uid);
}
