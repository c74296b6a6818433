#pragma once
#include "rpc/jrpc_module.h"

#include <functional>

class AppInfo;

// The signed-in user as calls see it, read at every call. Filled from SessionService.
struct KivoSession
{
    std::function<qint64()> id;     // 0 when nobody signed in
    std::function<QString()> token; // empty when nobody is signed in
};

// What every remote module needs: the sender, the client's identity and the session.
struct KivoRpcContext
{
    const Jrpc &jrpc;
    const AppInfo &appInfo;
    KivoSession session;
};

// A module of the back end's API: adds the client's identity and, with auth, the session
// to the query string of every call.
class KivoModule : public JrpcModule
{
public:
    KivoModule(const KivoRpcContext &context, QString module, std::optional<QString> version = std::nullopt);

    QUrlQuery queryParams(bool auth) const override;

private:
    const AppInfo &m_appInfo;
    KivoSession m_session;
};
