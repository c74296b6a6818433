#pragma once
#include <optional>

class Api;
class AppAlertDialog;
class AppInfo;
class LoadingDialog;
class Messenger;
class NodeService;
class Router;
class ServiceRegistry;
class SessionService;
class SettingService;
class UserService;
class VpnService;
struct KivoRpcContext;

// What every screen controller is made with: the permanent services, the remote-call context,
// the guards, the navigation, the dialogs and the notices. Everything it names lives as long as
// the window, so a controller may keep the context.
struct ControllerContext
{
    const KivoRpcContext &rpc;
    Api &api;
    Router &router;
    Messenger &messenger;
    AppAlertDialog &alerts;
    LoadingDialog &loading;
    SettingService &settings;
    SessionService &session;
    AppInfo &appInfo;
    UserService &users;
    NodeService &nodes;
    VpnService &vpn;

    // From the registered services; none when one of them is missing.
    static std::optional<ControllerContext> from(const ServiceRegistry &registry);
};
