#include "backend_rpc.h"

#include "test_support.h"

#include <QFile>

bool BackendRpc::available()
{
    return QFile::exists(TestSupport::sourcePath(QStringLiteral("testing/backend/server.py")));
}

bool BackendRpc::start()
{
    backend = std::make_unique<BackendProcess>();
    if (!backend->start())
        return false;
    connectTo(backendUrl());
    openSettings();
    appInfo->init();
    return true;
}
