#include "coupons_stage.h"

#include "http_test_server.h"
#include "plans_stage.h"
#include "rpc_client_stack.h"

#include "controllers/coupons_controller.h"
#include "services/session_service.h"

CouponsStage::CouponsStage(const QVariantList &coupons, QObject *parent)
    : QObject(parent), m_server(std::make_unique<HttpTestServer>()), m_stack(std::make_unique<RpcClientStack>())
{
    m_server->listen();
    m_server->setReply("/api/v1/coupons/list", PlansStage::result(PlansStage::couponRecords(coupons)));
    m_stack->connectTo(m_server->baseUrl());
    m_stack->openSettings();
    m_stack->session->setToken(QStringLiteral("token-1"), 1);
    m_controller = std::make_unique<CouponsController>(CouponsController::Deps{*m_stack->rpc, *m_stack->settings});
}

CouponsStage::~CouponsStage() = default;
