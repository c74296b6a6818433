#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class VpnService;

// What a test that runs the system-proxy mode needs around it: a private runtime directory, in
// which sysproxy keeps its state in a file, never in a desktop's settings; and a client that
// fetches through the mode's local HTTP proxy.
class SystemProxySandbox
{
public:
    // Points the process at the private directory, with no desktop whose settings it could reach.
    void enter();
    QString path() const { return m_runtime.path(); }
    // What curl receives for url through the VPN's local HTTP proxy; empty when nothing came.
    static QByteArray fetchThroughProxy(const VpnService &vpn, const QString &url);

private:
    QTemporaryDir m_runtime;
};
