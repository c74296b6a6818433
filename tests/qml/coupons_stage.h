#pragma once
#include <QObject>
#include <QVariantList>
#include <memory>

class CouponsController;
class HttpTestServer;
struct RpcClientStack;

// A real coupons controller for QML tests and screenshot scenes whose coupon list comes from a
// scripted loopback server (records as PlansStage::couponRecords takes them).
class CouponsStage : public QObject
{
    Q_OBJECT
public:
    CouponsStage(const QVariantList &coupons, QObject *parent = nullptr);
    ~CouponsStage() override;

    CouponsController *controller() const { return m_controller.get(); }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<RpcClientStack> m_stack;
    std::unique_ptr<CouponsController> m_controller;
};
