#include "user_plans_fixture.h"

#include "dududur/http_client.h"
#include "rpc/jrpc.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "util/app_info.h"

#include <QJsonDocument>
#include <QJsonObject>

UserPlansFixture::UserPlansFixture()
{
    server.listen();
    client = HttpClient::create({.baseUrl = server.baseUrl()});
    jrpc = std::make_unique<Jrpc>([this] { return client; });
    restart();
    session->setToken(QStringLiteral("token-1"), 1);
}

UserPlansFixture::~UserPlansFixture() = default;

void UserPlansFixture::restart()
{
    users.reset();
    rpc.reset();
    appInfo.reset();
    session.reset();
    settings.reset(SettingService::init(dir.path()));
    session.reset(SessionService::init(*settings));
    appInfo = std::make_unique<AppInfo>(*settings);
    rpc = std::make_unique<KivoRpcContext>(KivoRpcContext{
        *jrpc, *appInfo, {[this] { return session->id(); }, [this] { return session->token(); }}});
    users.reset(UserService::init(*settings, *rpc));
}

void UserPlansFixture::answer(const QByteArray &path, const QJsonValue &result)
{
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("result"), result}}).toJson(QJsonDocument::Compact);
    server.setReply(path, {.status = 200, .headers = {{"Content-Type", "application/json"}}, .body = body});
}

void UserPlansFixture::fail(const QByteArray &path, int code)
{
    const QJsonObject error{{QStringLiteral("code"), code}, {QStringLiteral("message"), QStringLiteral("refused")}};
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact);
    server.setReply(path, {.status = 500, .headers = {{"Content-Type", "application/json"}}, .body = body});
}

QJsonObject UserPlansFixture::plan(qint64 type, qint64 state, qint64 quota, qint64 used, const QJsonValue &expiresAt)
{
    return {{QStringLiteral("type"), type},        {QStringLiteral("duration"), 86400},
            {QStringLiteral("dataQuota"), quota},  {QStringLiteral("dataUsed"), used},
            {QStringLiteral("maxDevices"), 3},     {QStringLiteral("dataNextResetAt"), QJsonValue::Null},
            {QStringLiteral("expiresAt"), expiresAt}, {QStringLiteral("state"), state}};
}
