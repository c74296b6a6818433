#pragma once
#include <QObject>
#include <QVariantMap>
#include <memory>

class AppAlertDialog;
class HttpTestServer;
class LoadingDialog;
class Messenger;
class PlansController;
class Router;
class VpnService;
struct RpcClientStack;

// A real plans controller for QML tests and screenshot scenes, whose calls reach a scripted
// loopback server. The fixture holds "plans" (plan records), "coupons" (coupon records, with
// "expiresIn" in seconds from now instead of a time text), "compare" (comparison rows) and
// optionally "payment" (the order answer), "level" (the route's) and "compared" (the compare
// page was seen before).
class PlansStage : public QObject
{
    Q_OBJECT
public:
    struct Ui
    {
        Router &router;
        AppAlertDialog &alerts;
        Messenger &messenger;
    };

    PlansStage(Ui ui, const QVariantMap &fixture, QObject *parent = nullptr);
    ~PlansStage() override;

    PlansController *controller() const { return m_controller.get(); }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<RpcClientStack> m_stack;
    std::unique_ptr<VpnService> m_vpn;
    std::unique_ptr<LoadingDialog> m_loading;
    std::unique_ptr<PlansController> m_controller;
};
