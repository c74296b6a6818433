#include "platform/tray_icon.h"

namespace {
QList<const TrayIcon *> &liveIcons()
{
    static QList<const TrayIcon *> icons;
    return icons;
}
} // namespace

TrayIcon::TrayIcon(QObject *parent) : QObject(parent)
{
    liveIcons().append(this);
}

TrayIcon::~TrayIcon()
{
    liveIcons().removeOne(this);
}

bool TrayIcon::anyShown()
{
    const QList<const TrayIcon *> &icons = liveIcons();
    return std::any_of(icons.cbegin(), icons.cend(), [](const TrayIcon *icon) { return icon->isShown(); });
}
