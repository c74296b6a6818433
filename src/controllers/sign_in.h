#pragma once
#include <QCoroTask>
#include <QString>

class Api;
class AppInfo;
class Router;
class UserService;
struct KivoRpcContext;

// Steps the sign-in screens share.
namespace SignIn {
// The device identifier, asked from the back end for this computer's fingerprint when none is
// stored yet; empty when the back end gave none.
QCoro::Task<QString> ensureUdid(AppInfo &appInfo, const KivoRpcContext &rpc);
// A new session is in place: drop the home screen's controllers and show a fresh home screen.
void enterHome(Api &api, Router &router);
} // namespace SignIn
