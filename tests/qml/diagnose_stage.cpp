#include "diagnose_stage.h"

#include "controller_fixture.h"

#include "controllers/diagnose_controller.h"
#include "rpc/jrpc_error.h"
#include "services/setting_service.h"
#include "util/network_error.h"
#include "util/setting_keys.h"

#include <QCoroSignal>
#include <QQmlEngine>

namespace {
QCoro::Task<void> untilCancelled(std::shared_ptr<HttpCancelToken> token)
{
    if (!token->isCancelled())
        co_await qCoro(token.get(), &HttpCancelToken::cancelled);
    throw NetworkError(NetworkError::Kind::Cancelled, token->reason());
}

std::optional<QString> nonEmpty(const QVariant &value)
{
    const QString text = value.toString();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}
} // namespace

DiagnoseStage::DiagnoseStage(const QVariantMap &fixture, QObject *parent)
    : QObject(parent), m_backend(std::make_unique<ControllerFixture>()), m_fixture(fixture)
{
    SettingService &settings = *m_backend->settings;
    settings.setString(SettingKeys::sttOfUrl, nonEmpty(fixture.value(QStringLiteral("officialUrl"))));
    settings.setString(SettingKeys::sttEmail, nonEmpty(fixture.value(QStringLiteral("email"))));
    settings.setCryptString(SettingKeys::sttGrUrl, nonEmpty(fixture.value(QStringLiteral("groupUrl"))));

    DiagnoseController::Steps steps;
    const int status = fixture.value(QStringLiteral("status"), 200).toInt();
    steps.fetchPage = [status](std::shared_ptr<HttpCancelToken> token) -> QCoro::Task<int> {
        if (status < 0)
            co_await untilCancelled(token);
        if (status == 0)
            throw NetworkError(NetworkError::Kind::Refused, QStringLiteral("refused"));
        co_return status;
    };
    const bool overseas = fixture.value(QStringLiteral("overseas"), true).toBool();
    const bool mainland = fixture.value(QStringLiteral("mainland"), true).toBool();
    steps.resolve = [overseas, mainland](bool international) -> QCoro::Task<std::optional<QString>> {
        const bool found = international ? overseas : mainland;
        co_return found ? std::optional(QStringLiteral("127.0.0.9")) : std::nullopt;
    };
    steps.probe = [this](qint64, std::shared_ptr<HttpCancelToken> token) -> QCoro::Task<void> {
        const QString answer = m_fixture.value(QStringLiteral("probes")).toStringList().value(m_probes++, QStringLiteral("ok"));
        if (answer == u"wait")
            co_await untilCancelled(token);
        if (answer == u"network")
            throw NetworkError(NetworkError::Kind::ReceiveTimeout, QStringLiteral("timeout"));
        if (answer == u"service")
            throw JrpcError(-500, QStringLiteral("refused"));
    };
    DiagnoseController::Timing timing;
    timing.pause = std::chrono::milliseconds(20);
    m_controller = std::make_unique<DiagnoseController>(
        DiagnoseController::Deps{.vpn = *m_backend->vpn, .settings = settings, .steps = steps, .timing = timing});
    QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
}

DiagnoseStage::~DiagnoseStage() = default;

QObject *DiagnoseStage::controller() const
{
    return m_controller.get();
}
