#pragma once
#include "http_test_server.h"
#include "rpc_client_stack.h"

#include <QJsonArray>
#include <QJsonValue>
#include <memory>

class UserService;

// A user service over a fresh settings store whose remote calls reach a scripted loopback
// server, signed in as user 1.
class UserPlansFixture : public RpcClientStack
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
    std::unique_ptr<UserService> users;
};
