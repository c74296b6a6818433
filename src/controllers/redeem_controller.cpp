#include "controllers/redeem_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/url_opener.h"
#include "controllers/controller_rpc.h"
#include "controllers/form_action.h"
#include "controllers/reward_code.h"
#include "rpc/jrpc_error.h"
#include "rpc/user_proxy.h"
#include "services/session_service.h"
#include "util/app_info.h"
#include "util/detached.h"

#include <QPointer>

namespace {
// The refusals whose message is the server's to tell.
bool isRefusal(qint64 code)
{
    return code == -403 || code == -404 || code == -409 || code == -410;
}
} // namespace

RedeemController::RedeemController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

RedeemController *RedeemController::create(ServiceRegistry &registry)
{
    const auto found = registry.findAll<Api, AppAlertDialog, AppInfo, SessionService>();
    if (!found)
        return nullptr;
    auto &[api, alerts, appInfo, session] = *found;
    return new RedeemController({
        .rpc = controllerRpc(appInfo, session),
        .api = api,
        .alerts = alerts,
        .router = api.router(),
        .openWeb =
            [&registry](const QString &url) {
                if (auto *links = registry.find<UrlOpener>())
                    links->openUrl(url);
            },
    });
}

QString RedeemController::validateCode(const QString &text)
{
    return RewardCode::validate(text, kInvalidCode);
}

int RedeemController::maxLength()
{
    return RewardCode::kMaxLength;
}

QCoro::QmlTask RedeemController::submit(const QString &code)
{
    return FormAction::run(m_deps.api, [this, code] { return _submit(code); });
}

QCoro::Task<std::optional<QString>> RedeemController::_submit(QString code)
{
    QPointer<RedeemController> self(this);
    const KivoRpcContext &rpc = m_deps.rpc;
    RedeemResult result;
    try {
        auto request = UserProxy(rpc).redeemCode(RewardCode::forServer(code));
        result = co_await std::move(request);
    } catch (const JrpcError &e) {
        if (!isRefusal(e.code()))
            throw;
        const QString message = e.message().value_or(QString());
        co_return message.isEmpty() ? kRedeemFailed : message;
    }
    if (!self)
        co_return std::nullopt;
    emit redeemed();
    showSuccess(result.successMsg, RedeemTarget::resolve(result.uri, m_deps.router));
    co_return std::nullopt;
}

void RedeemController::showSuccess(const QString &message, const RedeemTarget &target)
{
    AlertOptions options;
    options.title = kSuccessTitle;
    options.content = message;
    if (target.kind == RedeemTarget::Kind::None) {
        // One button: a cancel label alone.
        options.cancelLabel = AppAlertDialog::kOk;
    } else {
        options.cancelLabel = AppAlertDialog::kCancel;
        options.okLabel = kView;
        options.onOk = [self = QPointer<RedeemController>(this), target] {
            if (self)
                self->view(target);
        };
    }
    // Not awaited: the form is free again while the dialog is open.
    detached(m_deps.alerts.show(std::move(options)), "redeem dialog");
}

void RedeemController::view(const RedeemTarget &target)
{
    if (target.kind == RedeemTarget::Kind::Web) {
        m_deps.alerts.close(true);
        m_deps.openWeb(target.url);
        return;
    }
    // The screen there takes the dialog's place and loads afresh, so that the reward is already
    // on it.
    m_deps.router.replaceTop(target.route, target.params, {{QStringLiteral("forceload"), true}});
}
