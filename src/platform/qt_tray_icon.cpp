#include "platform/qt_tray_icon.h"

#include <QApplication>

std::unique_ptr<TrayIcon> QtTrayIcon::create()
{
    // The menu is a widget: without a QApplication (some tests) there is no tray either.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    return std::unique_ptr<TrayIcon>(new QtTrayIcon());
}

QtTrayIcon::QtTrayIcon()
{
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit clicked();
    });
}

void QtTrayIcon::setImage(const QString &image)
{
    m_icon.setIcon(QIcon(image));
}

void QtTrayIcon::setToolTip(const QString &text)
{
    m_icon.setToolTip(text);
}

void QtTrayIcon::setMenu(const QList<TrayMenuEntry> &entries)
{
    m_menu.clear();
    for (const TrayMenuEntry &entry : entries)
        connect(m_menu.addAction(entry.label), &QAction::triggered, this, entry.action);
}

void QtTrayIcon::show()
{
    m_icon.show();
}

void QtTrayIcon::remove()
{
    m_icon.hide();
}

bool QtTrayIcon::isShown() const
{
    return m_icon.isVisible();
}
