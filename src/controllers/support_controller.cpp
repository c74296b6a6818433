#include "controllers/support_controller.h"

#include "app/pending_value.h"
#include "app/router.h"
#include "controllers/controller_context.h"
#include "controllers/home_controller.h"
#include "rpc/system_proxy.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "util/logger.h"
#include "util/setting_keys.h"
#include "util/url.h"

SupportController::Contacts SupportController::Contacts::fromAnswer(const QVariantMap &answer)
{
    return {.officialUrl = answer.value(QStringLiteral("officialUrl")).toString(),
            .groupUrl = answer.value(QStringLiteral("groupUrl")).toString(),
            .email = answer.value(QStringLiteral("email")).toString(),
            .onlineEnabled = answer.value(QStringLiteral("onlineEnabled")).toBool()};
}

SupportController::Contacts SupportController::Contacts::stored(const SettingService &settings)
{
    return {.officialUrl = settings.getString(SettingKeys::sttOfUrl).value_or(QString()),
            .groupUrl = settings.getCryptString(SettingKeys::sttGrUrl).value_or(QString()),
            .email = settings.getString(SettingKeys::sttEmail).value_or(QString()),
            .onlineEnabled = settings.getBool(SettingKeys::sttOlEnabled).value_or(false)};
}

void SupportController::Contacts::store(SettingService &settings) const
{
    settings.setString(SettingKeys::sttOfUrl, officialUrl);
    settings.setCryptString(SettingKeys::sttGrUrl, groupUrl);
    settings.setString(SettingKeys::sttEmail, email);
    settings.setBool(SettingKeys::sttOlEnabled, onlineEnabled);
}

SupportController::SupportController(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    connect(&m_deps.users, &UserService::plansChanged, this, &SupportController::networkTestShownChanged);
    if (m_deps.home)
        connect(m_deps.home, &HomeController::networkTestTargetsChanged, this,
                &SupportController::networkTestShownChanged);
}

SupportController *SupportController::create(const ControllerContext &context, HomeController *home)
{
    return new SupportController(
        {.rpc = context.rpc, .settings = context.settings, .users = context.users, .home = home,
         .routeExists = [&router = context.router](const QString &route) { return router.knowsRoute(route); }});
}

QString SupportController::mailLink() const
{
    return m_contacts.email.isEmpty() ? QString() : KivoUrl::mailtoUrl(m_contacts.email);
}

bool SupportController::onlineShown() const
{
    return m_contacts.onlineEnabled && m_deps.routeExists && m_deps.routeExists(kOnlineRoute);
}

bool SupportController::networkTestShown() const
{
    if (!m_deps.home || m_deps.home->networkTestTargets().size() < kNetworkTestTargets)
        return false;
    const std::optional<UserPlan> plan = m_deps.users.currentPlanWithCache();
    return plan && plan->curPayedUser();
}

PendingValue *SupportController::load(bool force)
{
    Q_UNUSED(force);
    PendingValue *previous = std::exchange(m_future, PendingValue::track(_load(), this));
    emit futureChanged();
    if (previous)
        previous->deleteLater();
    return m_future;
}

QCoro::Task<bool> SupportController::_load()
{
    QPointer<SupportController> self(this);
    SettingService &settings = m_deps.settings; // lives for the process
    Contacts contacts;
    try {
        auto request = SystemProxy(m_deps.rpc).support();
        contacts = Contacts::fromAnswer(co_await std::move(request));
    } catch (const std::exception &e) {
        // A null or malformed answer counts as a failed call too: it must not replace good
        // stored copies with empty ones.
        qCInfo(lcApp) << "support contacts unavailable, showing the stored ones:" << e.what();
        contacts = Contacts::stored(settings);
    }
    contacts.store(settings);
    if (!self)
        co_return false;
    if (contacts != m_contacts) {
        m_contacts = std::move(contacts);
        emit contactsChanged();
    }
    co_return true;
}
