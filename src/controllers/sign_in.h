#pragma once
#include <QCoroTask>
#include <QString>

class Api;
class AppInfo;
class Router;
struct ControllerContext;
struct KivoRpcContext;
struct SessionGrant;

// Steps the sign-in screens share.
namespace SignIn {
// How the new account's information is loaded once its session is stored.
enum class InfoLoad {
    Await,      // wait for it; if it fails, the switch still completes and it loads in the background
    Background, // start it and go on
};

// The device identifier, asked from the back end for this computer's fingerprint when none is
// stored yet; empty when the back end gave none.
QCoro::Task<QString> ensureUdid(AppInfo &appInfo, const KivoRpcContext &rpc);
// A grant without a token or with no account is a service error (a JrpcError), thrown before
// anything of the current session changes.
void requireUsable(const SessionGrant &grant);
// Leaves the current account for the one the grant names: the VPN disconnects (it runs on the
// old account's node), the user state and the chosen node are forgotten, the session is stored
// and the information loads. The caller then enters home while its screen is shown.
QCoro::Task<void> switchAccount(ControllerContext deps, SessionGrant grant, InfoLoad load);
// A new session is in place: drop the home screen's controllers and show a fresh home screen.
void enterHome(Api &api, Router &router);
} // namespace SignIn
