#pragma once
#include "models/proxy_app.h"

#include <QList>
#include <memory>

// The applications installed for this user, as the per-application list offers them.
class ApplicationSource
{
public:
    virtual ~ApplicationSource() = default;
    // In display order, none selected.
    virtual QList<ProxyApp> applications() const = 0;

    // This system's: the desktop entries on Linux; on Windows none are offered.
    static std::unique_ptr<ApplicationSource> host();
};
