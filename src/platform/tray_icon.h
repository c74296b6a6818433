#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// One entry of the tray icon's menu.
struct TrayMenuEntry
{
    QString label;
    std::function<void()> action;
};

// An icon in the desktop's notification area, with a tooltip and a menu.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject *parent = nullptr);
    ~TrayIcon() override;
    // Whether any tray icon of the process is on screen: only then can a hidden window be
    // brought back.
    static bool anyShown();

    // image is a resource path such as ":/assets/images/app_icon.ico".
    virtual void setImage(const QString &image) = 0;
    virtual void setToolTip(const QString &text) = 0;
    // Replaces the menu; it opens on a right click.
    virtual void setMenu(const QList<TrayMenuEntry> &entries) = 0;
    virtual void show() = 0;
    // Takes the icon off the notification area.
    virtual void remove() = 0;
    virtual bool isShown() const = 0;

signals:
    // A left click (a "primary activation") on the icon.
    void clicked();
};

// Makes the desktop's tray icon; none when the desktop has no notification area to show one in.
using TrayIconFactory = std::function<std::unique_ptr<TrayIcon>()>;
