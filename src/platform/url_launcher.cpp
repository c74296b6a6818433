#include "platform/url_launcher.h"

#include <QDesktopServices>
#include <QStandardPaths>

namespace {
// Qt's desktop services on Linux look for a browser only when asked to open, and when they find
// none they log a warning naming the whole link, which may carry a signed token (a payment
// page). Look first, where Qt looks: its variables, then its launchers and browsers.
bool handlerFound()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    for (const char *variable : {"DEFAULT_BROWSER", "BROWSER"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    }
    for (const char *program : {"xdg-open", "kfmclient", "gnome-open", "gio", "google-chrome", "firefox", "mozilla",
                                "opera"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return true;
    }
    return false;
#else
    return true;
#endif
}
} // namespace

bool DesktopUrlLauncher::canLaunch(const QUrl &url) const
{
    return url.isValid() && !url.scheme().isEmpty() && handlerFound();
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    return canLaunch(url) && QDesktopServices::openUrl(url);
}
