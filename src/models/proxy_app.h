#pragma once
#include <QString>

// One application of the per-application list.
struct ProxyApp
{
    QString id;   // what the list file names: the absolute path of its executable
    QString name; // as the desktop shows it
    QString icon; // an image file; empty when there is none
    bool selected = false; // named in the list file: kept out of the proxy

    bool operator==(const ProxyApp &) const = default;
};
