#include "support_stage.h"

#include "controller_fixture.h"

#include "controllers/home_controller.h"
#include "controllers/protocol_controller.h"
#include "controllers/questions_controller.h"
#include "controllers/support_controller.h"
#include "services/user_service.h"
#include "util/detached.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>

namespace {
template <class T> T *keptByCpp(T *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}
} // namespace

SupportStage::SupportStage(const QVariantMap &fixture, QObject *parent)
    : QObject(parent), m_backend(std::make_unique<ControllerFixture>())
{
    answer(QStringLiteral("support"), fixture.value(QStringLiteral("support"), QVariantMap()));
    answer(QStringLiteral("helps"), fixture.value(QStringLiteral("helps"), QVariantList()));
    const int targets = fixture.value(QStringLiteral("targets")).toInt();
    QJsonObject config;
    const char *keys[] = {"ncPingUrl", "ncDownloadUrl1", "ncDownloadUrl2"};
    for (int i = 0; i < targets && i < 3; ++i)
        config.insert(QLatin1String(keys[i]), QStringLiteral("http://127.0.0.1:9/%1").arg(i));
    m_backend->answer("/api/v1/system/config", config);
    m_backend->answer("/api/v1/users/info", QJsonObject{{"username", "10001"}});
    QJsonArray plans;
    if (fixture.contains(QStringLiteral("planType")))
        plans << UserPlansFixture::plan(fixture.value(QStringLiteral("planType")).toInt(), 0, 0, 0, "2999-01-01T00:00:00Z");
    m_backend->answerPlans(plans);

    m_home = std::make_unique<HomeController>(m_backend->context(), HomeController::Options());
    const bool online = fixture.value(QStringLiteral("online")).toBool();
    m_support = std::make_unique<SupportController>(SupportController::Deps{
        .rpc = *m_backend->rpc,
        .settings = *m_backend->settings,
        .users = *m_backend->users,
        .home = m_home.get(),
        .routeExists = [online](const QString &) { return online; }});
    m_questions = std::make_unique<QuestionsController>(*m_backend->rpc);
    keptByCpp(m_support.get());
    keptByCpp(m_questions.get());
    detached(loadHomeAndPlans(), "support stage home load");
}

QCoro::Task<void> SupportStage::loadHomeAndPlans()
{
    // The stage may go (its test ended) while these wait.
    QPointer<SupportStage> self(this);
    try {
        auto load = m_home->_load();
        co_await std::move(load);
    } catch (const std::exception &) {
        // Only the configuration matters here.
    }
    if (!self)
        co_return;
    auto plans = m_backend->users->updatePlans();
    co_await std::move(plans);
}

SupportStage::~SupportStage() = default;

QObject *SupportStage::support() const
{
    return m_support.get();
}

QObject *SupportStage::questions() const
{
    return m_questions.get();
}

QObject *SupportStage::document(const QString &name)
{
    static const QHash<QString, std::pair<QString, QString>> kDocuments{
        {QStringLiteral("service"), {QStringLiteral("用戶協議"), QStringLiteral(":/assets/text/protocol-service.json")}},
        {QStringLiteral("private"), {QStringLiteral("隱私協議"), QStringLiteral(":/assets/text/protocol-private.json")}},
    };
    const auto [title, path] = kDocuments.value(name, {QStringLiteral("文件"), QStringLiteral(":/assets/text/none.json")});
    m_documents.push_back(std::make_unique<ProtocolController>(title, path));
    return keptByCpp(m_documents.back().get());
}

void SupportStage::answer(const QString &key, const QVariant &given)
{
    // Script values may arrive unconverted.
    const QVariant answer = given.metaType() == QMetaType::fromType<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
    const QByteArray path = key == u"support" ? "/api/v1/system/support" : "/api/v1/system/helps";
    if (answer.toMap().value(QStringLiteral("drop")).toBool())
        m_backend->server.setReply(path, {.drop = true});
    else
        m_backend->answer(path, QJsonValue::fromVariant(answer));
}
