#pragma once
#include "http_test_server.h"
#include "rpc/kivo_module.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTemporaryDir>
#include <memory>

class AppInfo;
class HttpClient;
class Jrpc;
class SessionService;
class SettingService;
class UserService;

// A user service over a fresh settings store whose remote calls reach a scripted loopback
// server, signed in as user 1.
class UserPlansFixture
{
public:
    UserPlansFixture();
    ~UserPlansFixture();

    // Answers a method (e.g. "/api/v2/users/plans") with {"result": result}.
    void answer(const QByteArray &path, const QJsonValue &result);
    void answerPlans(const QJsonArray &plans) { answer("/api/v2/users/plans", plans); }
    // Answers a method with a back-end error.
    void fail(const QByteArray &path, int code);
    // Makes settings, session and services anew over the same settings directory.
    void restart();

    static QJsonObject plan(qint64 type, qint64 state, qint64 quota = 0, qint64 used = 0,
                            const QJsonValue &expiresAt = QJsonValue::Null);

    HttpTestServer server;
    QTemporaryDir dir;
    std::unique_ptr<SettingService> settings;
    std::unique_ptr<SessionService> session;
    std::unique_ptr<AppInfo> appInfo;
    std::shared_ptr<HttpClient> client;
    std::unique_ptr<Jrpc> jrpc;
    std::unique_ptr<KivoRpcContext> rpc;
    std::unique_ptr<UserService> users;
};
