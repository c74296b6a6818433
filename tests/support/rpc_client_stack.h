#pragma once
#include "dududur/http_client.h"
#include "rpc/jrpc.h"
#include "rpc/kivo_module.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "util/app_info.h"

#include <QTemporaryDir>
#include <memory>

// The client side of remote calls in tests: settings in a fresh directory, the session and the
// client identity over them, and the calls going through a replaceable HTTP client.
struct RpcClientStack
{
    QTemporaryDir dir;
    std::unique_ptr<SettingService> settings;
    std::unique_ptr<SessionService> session;
    std::unique_ptr<AppInfo> appInfo;
    std::shared_ptr<HttpClient> client; // replaceable: calls read it at each request
    std::unique_ptr<Jrpc> jrpc;
    std::unique_ptr<KivoRpcContext> rpc;

    // Sends the calls to baseUrl.
    void connectTo(const QString &baseUrl);
    // Makes settings, session, identity and call context anew over the same directory; the
    // client stays. Call connectTo first.
    void openSettings();
};
