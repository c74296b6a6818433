#pragma once
#include "util/url.h"

#include <QObject>
#include <QString>

class Clipboard;
class Messenger;
class Router;
class UrlLauncher;

// Opens in-application links through the router and other links through the operating system.
// Links often come from the server, so only web and mail links leave the program. One that nothing
// here can open (no browser on the machine) is put on the clipboard with the notice "已複製", so
// that the user can open it elsewhere instead of seeing nothing happen.
class UrlOpener : public QObject
{
    Q_OBJECT
public:
    static inline const QString kCopiedNotice = QStringLiteral("已複製");

    UrlOpener(Router &router, UrlLauncher &launcher, Clipboard &clipboard, Messenger &messenger,
              QObject *parent = nullptr);

    Q_INVOKABLE bool canOpenUrl(const QString &text) const;
    // Returns whether something was opened.
    Q_INVOKABLE bool openUrl(const QString &text);
    // An address that must reach the browser (a payment page): only web addresses are opened;
    // anything else, or one nothing here opens, is copied with the notice. Never a link into
    // the program: the address comes from the server. Returns whether something was opened.
    Q_INVOKABLE bool openWebUrl(const QString &text);

    // False only for a link into the program that no screen answers (it would show the start-up
    // screen) or that needs arguments a link cannot carry: entries with such a link are not shown.
    Q_INVOKABLE bool knowsLink(const QString &text) const;

    Q_INVOKABLE bool isRouteUrl(const QString &text) const { return KivoUrl::isRouteUrl(text); }
    Q_INVOKABLE bool isHttpUrl(const QString &text) const { return KivoUrl::isHttpUrl(text); }

private:
    bool openRoute(const QUrl &url);
    void copy(const QString &text);

    Router &m_router;
    UrlLauncher &m_launcher;
    Clipboard &m_clipboard;
    Messenger &m_messenger;
};
