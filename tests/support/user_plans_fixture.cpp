#include "user_plans_fixture.h"

#include "services/user_service.h"

#include <QJsonDocument>
#include <QJsonObject>

UserPlansFixture::UserPlansFixture()
{
    server.listen();
    connectTo(server.baseUrl());
    restart();
    session->setToken(QStringLiteral("token-1"), 1);
}

UserPlansFixture::~UserPlansFixture() = default;

void UserPlansFixture::restart()
{
    users.reset();
    openSettings();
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
