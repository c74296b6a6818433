#pragma once

class AppInfo;
class SessionService;
struct KivoRpcContext;

// The remote-call context the screen controllers share: one per client identity, made on
// first use, living as long as the identity.
const KivoRpcContext &controllerRpc(AppInfo &appInfo, const SessionService &session);
