#include "plans_stage.h"

#include "http_test_server.h"
#include "rpc_client_stack.h"

#include "app/loading_dialog.h"
#include "controllers/plans_controller.h"
#include "services/setting_service.h"
#include "services/vpn_service.h"
#include "util/setting_keys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
HttpTestServer::Reply result(const QJsonValue &value)
{
    return {.status = 200,
            .headers = {{"Content-Type", "application/json"}},
            .body = QJsonDocument(QJsonObject{{QStringLiteral("result"), value}}).toJson(QJsonDocument::Compact)};
}

QJsonArray coupons(const QVariantList &list)
{
    const QDateTime now = QDateTime::currentDateTime();
    QJsonArray out;
    for (const QVariant &item : list) {
        QJsonObject coupon = QJsonObject::fromVariantMap(item.toMap());
        const qint64 expiresIn = coupon.take(QStringLiteral("expiresIn")).toInteger(86400);
        coupon.insert(QStringLiteral("expiresAt"), now.addSecs(expiresIn).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        if (!coupon.contains(QStringLiteral("updatedAt")))
            coupon.insert(QStringLiteral("updatedAt"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        out << coupon;
    }
    return out;
}
} // namespace

PlansStage::PlansStage(Ui ui, const QVariantMap &fixture, QObject *parent)
    : QObject(parent), m_server(std::make_unique<HttpTestServer>()), m_stack(std::make_unique<RpcClientStack>())
{
    m_server->listen();
    m_server->setReply("/api/v2/plans/list", result(QJsonArray::fromVariantList(fixture.value("plans").toList())));
    m_server->setReply("/api/v1/coupons/list", result(coupons(fixture.value("coupons").toList())));
    if (fixture.contains("payment"))
        m_server->setReply("/api/v1/orders/create", result(QJsonObject::fromVariantMap(fixture.value("payment").toMap())));
    m_stack->connectTo(m_server->baseUrl());
    m_stack->openSettings();
    m_stack->session->setToken(QStringLiteral("token-1"), 1);
    if (fixture.value("compared").toBool())
        m_stack->settings->setBool(SettingKeys::planCompared, true);
    m_vpn = std::make_unique<VpnService>(*m_stack->settings, VpnService::Modes(), nullptr);
    m_loading = std::make_unique<LoadingDialog>(ui.router, ui.messenger);
    const QVariantList rows = fixture.value("compare").toList();
    m_controller = std::make_unique<PlansController>(
        PlansController::Deps{
            .rpc = *m_stack->rpc,
            .settings = *m_stack->settings,
            .gate = {.vpn = *m_vpn, .alerts = ui.alerts, .loading = *m_loading, .messenger = ui.messenger,
                     .router = ui.router},
            .comparisonRows = [rows] { return rows; },
        },
        fixture.value("level").toString());
}

PlansStage::~PlansStage() = default;
