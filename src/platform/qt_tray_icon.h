#pragma once
#include "platform/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

// The tray icon through Qt Widgets (a StatusNotifierItem on Linux desktops, the notification area
// on Windows). Needs a QApplication.
class QtTrayIcon : public TrayIcon
{
    Q_OBJECT
public:
    // None when no tray host is running, or without a QApplication.
    static std::unique_ptr<TrayIcon> create();

    void setImage(const QString &image) override;
    void setToolTip(const QString &text) override;
    void setMenu(const QList<TrayMenuEntry> &entries) override;
    void show() override;
    void remove() override;
    bool isShown() const override;

private:
    QtTrayIcon();

    QSystemTrayIcon m_icon;
    QMenu m_menu;
};
