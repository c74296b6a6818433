#pragma once
#include "util/url.h"

#include <QObject>
#include <QString>

class Router;
class UrlLauncher;

// Opens in-application links through the router and other links through the operating system.
// Links often come from the server, so only web and mail links leave the program.
class UrlOpener : public QObject
{
    Q_OBJECT
public:
    UrlOpener(Router &router, UrlLauncher &launcher, QObject *parent = nullptr);

    Q_INVOKABLE bool canOpenUrl(const QString &text) const;
    // Returns whether something was opened.
    Q_INVOKABLE bool openUrl(const QString &text);

    Q_INVOKABLE bool isRouteUrl(const QString &text) const { return KivoUrl::isRouteUrl(text); }
    Q_INVOKABLE bool isHttpUrl(const QString &text) const { return KivoUrl::isHttpUrl(text); }

private:
    Router &m_router;
    UrlLauncher &m_launcher;
};
