#pragma once
#include <QUrl>

// Hands a URI to the operating system's default handler.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl &url) const = 0;
    virtual bool launch(const QUrl &url) = 0;
};

// The desktop's handler (browser, mail client) through Qt.
class DesktopUrlLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &url) const override;
    bool launch(const QUrl &url) override;
};
