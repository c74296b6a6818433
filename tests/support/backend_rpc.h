#pragma once
#include "backend_process.h"
#include "dududur/http_client.h"
#include "rpc/jrpc.h"
#include "rpc/kivo_module.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "util/app_info.h"

#include <QTemporaryDir>
#include <memory>

// A client identity and session talking plain HTTP to a stand-in back end that it starts: the
// set-up every test of remote calls against the back end needs.
struct BackendRpc
{
    QTemporaryDir dir;
    std::unique_ptr<BackendProcess> backend;
    std::unique_ptr<SettingService> settings;
    std::unique_ptr<SessionService> session;
    std::unique_ptr<AppInfo> appInfo;
    std::shared_ptr<HttpClient> client; // replaceable: calls read it at each request
    std::unique_ptr<Jrpc> jrpc;
    std::unique_ptr<KivoRpcContext> rpc;

    // Whether the back end's script is in the tree (tests skip without it).
    static bool available();
    // Starts the back end and builds the rest; false when the back end did not start.
    bool start();
    QString backendUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(backend->httpPort()); }
};
