#include "rpc_client_stack.h"

#include "platform/device_info.h"

void RpcClientStack::connectTo(const QString &baseUrl)
{
    client = HttpClient::create({.baseUrl = baseUrl});
    jrpc = std::make_unique<Jrpc>([this] { return client; });
}

void RpcClientStack::openSettings()
{
    rpc.reset();
    appInfo.reset();
    session.reset();
    settings.reset(SettingService::init(dir.path()));
    session.reset(SessionService::init(*settings));
    appInfo = std::make_unique<AppInfo>(*settings, &readDeviceInfo);
    rpc = std::make_unique<KivoRpcContext>(
        KivoRpcContext{*jrpc, *appInfo, {[this] { return session->id(); }, [this] { return session->token(); }}});
}
