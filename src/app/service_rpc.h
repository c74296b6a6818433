#pragma once
#include "rpc/jrpc.h"
#include "rpc/kivo_module.h"

#include <QObject>

class AppInfo;
class SessionService;

// The remote calls of the long-lived services, on whichever client the API transport holds at
// each call (none before it has started: such a call fails as a network error). A child of the
// client identity it reads, so it lives as long as that.
class ServiceRpc : public QObject
{
public:
    ServiceRpc(AppInfo &appInfo, const SessionService &session);
    const KivoRpcContext &context() const { return m_context; }

private:
    Jrpc m_jrpc;
    KivoRpcContext m_context;
};
