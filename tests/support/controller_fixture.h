#pragma once
#include "recording_messenger.h"
#include "user_plans_fixture.h"

#include "app/app_alert_dialog.h"
#include "app/loading_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/controller_context.h"
#include "services/vpn_service.h"

#include <memory>

class Api;
class NodeService;

// What the screen controllers are made with, over a scripted loopback back end signed in as
// user 1: a registry and router of its own, their dialogs, recorded notices, the node and VPN
// services (with the given connection modes) and the guards.
class ControllerFixture : public UserPlansFixture
{
public:
    explicit ControllerFixture(const VpnService::Modes &modes = VpnService::Modes());
    ~ControllerFixture();

    ControllerContext context();

    ServiceRegistry registry;
    Router router{registry};
    RecordingMessenger messenger;
    AppAlertDialog alerts{router};
    LoadingDialog loading{router, messenger};
    std::unique_ptr<NodeService> nodes;
    std::unique_ptr<VpnService> vpn;
    std::unique_ptr<Api> api;
};
