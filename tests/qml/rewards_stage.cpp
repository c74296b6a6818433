#include "rewards_stage.h"

#include "http_test_server.h"
#include "rpc_client_stack.h"

#include "app/api.h"
#include "app/service_registry.h"
#include "controllers/inviter_code_controller.h"
#include "controllers/redeem_controller.h"
#include "controllers/share_controller.h"
#include "services/user_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QUrlQuery>

namespace {
const QHash<QString, QByteArray> kPaths{
    {QStringLiteral("redeem"), "/api/v2/users/redeem_code"},
    {QStringLiteral("bind"), "/api/v1/users/bind_inviter"},
    {QStringLiteral("info"), "/api/v1/users/info"},
    {QStringLiteral("share"), "/api/v1/share/info"},
};

HttpTestServer::Reply replyFor(const QVariantMap &answer)
{
    if (answer.value(QStringLiteral("drop")).toBool())
        return {.drop = true};
    const QJsonObject body = QJsonObject::fromVariantMap(answer);
    int status = 200;
    if (body.contains(QStringLiteral("error")))
        status = 400;
    return {.status = status,
            .headers = {{"Content-Type", "application/json"}},
            .body = QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

template <class T> T *keptByCpp(T *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}
} // namespace

RewardsStage::RewardsStage(Ui ui, const QVariantMap &fixture, QObject *parent)
    : QObject(parent), m_ui(ui), m_server(std::make_unique<HttpTestServer>()),
      m_stack(std::make_unique<RpcClientStack>()), m_registry(std::make_unique<ServiceRegistry>())
{
    m_server->listen();
    for (auto it = kPaths.cbegin(); it != kPaths.cend(); ++it) {
        if (fixture.contains(it.key()))
            answer(it.key(), fixture.value(it.key()).toMap());
    }
    m_stack->connectTo(m_server->baseUrl());
    m_stack->openSettings();
    m_stack->session->setToken(QStringLiteral("token-1"), 1);
    m_api = std::make_unique<Api>(*m_registry, ui.router, ui.messenger, *m_stack->settings, *m_stack->session,
                                  Api::LogoutHooks{
                                      .vpnActive = [] { return false; },
                                      .disconnectVpn = []() -> QCoro::Task<void> { co_return; },
                                      .forgetNode = []() -> QCoro::Task<void> { co_return; },
                                  });
    m_users.reset(UserService::init(*m_stack->settings, *m_stack->rpc));
    m_users->update(fixture.value(QStringLiteral("profile")).toMap());
    m_redeem = std::make_unique<RedeemController>(RedeemController::Deps{
        .rpc = *m_stack->rpc,
        .api = *m_api,
        .alerts = ui.alerts,
        .router = ui.router,
        .openWeb =
            [this](const QString &url) {
                m_webOpened << url;
                emit webOpenedChanged();
            },
    });
    m_share = std::make_unique<ShareController>(ShareController::Deps{*m_stack->rpc, *m_users});
}

RewardsStage::~RewardsStage() = default;

QObject *RewardsStage::redeem() const
{
    return keptByCpp(m_redeem.get());
}

QObject *RewardsStage::share() const
{
    return keptByCpp(m_share.get());
}

QObject *RewardsStage::inviter(bool fromWelcome)
{
    m_inviter = std::make_unique<InviterCodeController>(
        InviterCodeController::Deps{.rpc = *m_stack->rpc, .users = *m_users, .api = *m_api, .router = m_ui.router},
        fromWelcome);
    return keptByCpp(m_inviter.get());
}

void RewardsStage::answer(const QString &key, const QVariantMap &answer)
{
    m_server->setReply(kPaths.value(key), replyFor(answer));
}

QVariantMap RewardsStage::lastForm(const QString &path) const
{
    const QByteArray wanted = path.toUtf8();
    for (auto it = m_server->requests().crbegin(); it != m_server->requests().crend(); ++it) {
        if (it->path != wanted)
            continue;
        QVariantMap form;
        for (const auto &[key, value] : QUrlQuery(QString::fromUtf8(it->body)).queryItems(QUrl::FullyDecoded))
            form.insert(key, value);
        return form;
    }
    return {};
}
