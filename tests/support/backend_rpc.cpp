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
    settings.reset(SettingService::init(dir.path()));
    session.reset(SessionService::init(*settings));
    appInfo = std::make_unique<AppInfo>(*settings);
    appInfo->init();
    client = HttpClient::create({.baseUrl = backendUrl()});
    jrpc = std::make_unique<Jrpc>([this] { return client; });
    rpc = std::make_unique<KivoRpcContext>(
        KivoRpcContext{*jrpc, *appInfo, {[this] { return session->id(); }, [this] { return session->token(); }}});
    return true;
}
