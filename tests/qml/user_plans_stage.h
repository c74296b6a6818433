#pragma once
#include "plans_stage.h"

#include <QObject>
#include <QVariantMap>
#include <memory>

class HttpTestServer;
class LoadingDialog;
class UserPlansController;
class UserService;
class VpnService;
struct RpcClientStack;

// A real user plans controller over a user service for QML tests and screenshot scenes, whose
// calls reach a scripted loopback server. The fixture holds "plans" (held plan records, each
// "expiresIn" and "resetIn" in seconds from now instead of time texts; absent: none), "offers"
// (the upgradeInfo map), and either "payment" (the upgrade order's answer) or "refusal" (the
// back-end code it fails with).
class UserPlansStage : public QObject
{
    Q_OBJECT
public:
    UserPlansStage(PlansStage::Ui ui, const QVariantMap &fixture, QObject *parent = nullptr);
    ~UserPlansStage() override;

    UserPlansController *controller() const { return m_controller.get(); }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<RpcClientStack> m_stack;
    std::unique_ptr<UserService> m_users;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<LoadingDialog> m_loading;
    std::unique_ptr<UserPlansController> m_controller;
};
