#pragma once
#include "backend_process.h"
#include "rpc_client_stack.h"

#include <memory>

// A client identity and session talking plain HTTP to a stand-in back end that it starts: the
// set-up every test of remote calls against the back end needs.
struct BackendRpc : RpcClientStack
{
    std::unique_ptr<BackendProcess> backend;

    // Whether the back end's script is in the tree (tests skip without it).
    static bool available();
    // Starts the back end and builds the rest; false when the back end did not start.
    bool start();
    QString backendUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(backend->httpPort()); }
};
