#include "controller_fixture.h"

#include "services/node_service.h"
#include "services/user_service.h"
#include "app/api.h"

ControllerFixture::ControllerFixture(const VpnService::Modes &modes)
{
    nodes.reset(NodeService::init(*settings, *users, *rpc));
    vpn = std::make_unique<VpnService>(*settings, modes, nodes.get());
    api = std::make_unique<Api>(registry, router, messenger, *settings, *session, Api::LogoutHooks());
}

ControllerFixture::~ControllerFixture() = default;

ControllerContext ControllerFixture::context()
{
    return {
        .rpc = *rpc,
        .api = *api,
        .router = router,
        .messenger = messenger,
        .alerts = alerts,
        .loading = loading,
        .settings = *settings,
        .session = *session,
        .appInfo = *appInfo,
        .users = *users,
        .nodes = *nodes,
        .vpn = *vpn,
    };
}
