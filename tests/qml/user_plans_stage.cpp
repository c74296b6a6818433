#include "user_plans_stage.h"

#include "http_test_server.h"
#include "rpc_client_stack.h"

#include "app/loading_dialog.h"
#include "controllers/user_plans_controller.h"
#include "services/user_service.h"
#include "services/vpn_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QJsonArray planRecords(const QVariantList &list)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto moment = [&now](QJsonObject &plan, const QString &from, const QString &to) {
        const QJsonValue in = plan.take(from);
        plan.insert(to, in.isDouble() ? QJsonValue(now.addSecs(in.toInteger()).toString(Qt::ISODate)) : QJsonValue());
    };
    QJsonArray out;
    for (const QVariant &item : list) {
        QJsonObject plan = QJsonObject::fromVariantMap(item.toMap());
        moment(plan, QStringLiteral("expiresIn"), QStringLiteral("expiresAt"));
        moment(plan, QStringLiteral("resetIn"), QStringLiteral("dataNextResetAt"));
        out << plan;
    }
    return out;
}
} // namespace

UserPlansStage::UserPlansStage(PlansStage::Ui ui, const QVariantMap &fixture, QObject *parent)
    : QObject(parent), m_server(std::make_unique<HttpTestServer>()), m_stack(std::make_unique<RpcClientStack>())
{
    m_server->listen();
    m_server->setReply("/api/v2/users/plans", PlansStage::result(planRecords(fixture.value("plans").toList())));
    m_server->setReply("/api/v2/users/upgrade",
                       PlansStage::result(QJsonObject{{"upgradeInfo", QJsonObject::fromVariantMap(fixture.value("offers").toMap())}}));
    if (fixture.contains("refusal")) {
        const QJsonObject error{{"code", fixture.value("refusal").toInt()}, {"message", "refused"}};
        m_server->setReply("/api/v1/orders/create_upgrade",
                           {.status = 404,
                            .headers = {{"Content-Type", "application/json"}},
                            .body = QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Compact)});
    } else if (fixture.contains("payment")) {
        m_server->setReply("/api/v1/orders/create_upgrade",
                           PlansStage::result(QJsonObject::fromVariantMap(fixture.value("payment").toMap())));
    }
    m_stack->connectTo(m_server->baseUrl());
    m_stack->openSettings();
    m_stack->session->setToken(QStringLiteral("token-1"), 1);
    m_users.reset(UserService::init(*m_stack->settings, *m_stack->rpc));
    m_vpn = std::make_unique<VpnService>(*m_stack->settings, VpnService::Modes(), nullptr);
    m_loading = std::make_unique<LoadingDialog>(ui.router, ui.messenger);
    m_controller = std::make_unique<UserPlansController>(UserPlansController::Deps{
        .rpc = *m_stack->rpc,
        .users = *m_users,
        .gate = {.vpn = *m_vpn, .alerts = ui.alerts, .loading = *m_loading, .messenger = ui.messenger,
                 .router = ui.router},
    });
}

UserPlansStage::~UserPlansStage() = default;
