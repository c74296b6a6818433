#include "controllers/home_controller.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/node_permission.h"
#include "app/router.h"
#include "controllers/new_coupons_notice.h"
#include "rpc/jrpc_error.h"
#include "rpc/kivo_dio.h"
#include "rpc/plan_proxy.h"
#include "rpc/system_proxy.h"
#include "rpc/user_proxy.h"
#include "services/node_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"
#include "util/detached.h"
#include "util/logger.h"
#include "util/network_error.h"
#include "util/setting_keys.h"
#include "util/url.h"

#include <QCoroTimer>
#include <QGuiApplication>

HomeController::HomeController(const ControllerContext &context, Options options, QObject *parent)
    : QObject(parent), m_context(context), m_options(std::move(options))
{
    connect(&m_context.users, &UserService::profileChanged, this, &HomeController::profileChanged);
    connect(&m_context.appInfo, &AppInfo::changed, this, &HomeController::versionChanged);
}

HomeController::~HomeController() = default;

void HomeController::onInit()
{
    detached(runLoad(), "home load");
    _watchPlansChanged(true);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_lifecycle = connect(app, &QGuiApplication::applicationStateChanged, this,
                              &HomeController::onApplicationStateChanged);
}

void HomeController::onClose()
{
    disconnect(m_lifecycle);
    _watchPlansChanged(false);
}

int HomeController::level() const
{
    return int(m_context.users.level());
}

QString HomeController::username() const
{
    return m_context.users.username();
}

QString HomeController::email() const
{
    return m_context.users.email();
}

bool HomeController::passwordSet() const
{
    return m_context.users.passwordSet();
}

QString HomeController::version() const
{
    return m_context.appInfo.version();
}

void HomeController::setDrawerOpen(bool open)
{
    if (m_drawerOpen == open)
        return;
    m_drawerOpen = open;
    emit drawerOpenChanged();
}

void HomeController::setOfficialUrl(const QString &url)
{
    if (m_officialUrl == url)
        return;
    m_officialUrl = url;
    emit officialUrlChanged();
}

QCoro::Task<void> HomeController::runLoad()
{
    QPointer<HomeController> self(this);
    Api &api = m_context.api;
    auto guarded = api.sessionGuard([this] { return _load(); });
    co_await std::move(guarded);
    if (self)
        emit self->loadFinished();
}

QCoro::Task<void> HomeController::loadConfig()
{
    QPointer<HomeController> self(this);
    auto request = SystemProxy(m_context.rpc).config();
    const QVariantMap config = co_await std::move(request);
    if (!self)
        co_return;
    setOfficialUrl(config.value(QStringLiteral("officialUrl")).toString());
    const bool website = config.value(QStringLiteral("websiteEnabled")).toBool();
    if (website != m_websiteEnabled) {
        m_websiteEnabled = website;
        emit websiteEnabledChanged();
    }
    m_networkTestTargets.clear();
    for (const char *key : {"ncPingUrl", "ncDownloadUrl1", "ncDownloadUrl2"}) {
        const QString target = config.value(QLatin1String(key)).toString();
        if (!target.isEmpty())
            m_networkTestTargets << target;
    }
    emit networkTestTargetsChanged();

    QStringList apis;
    for (const QString &item : config.value(QStringLiteral("apis")).toString().split(u' ')) {
        const QString url = item.trimmed();
        if (KivoUrl::isHttpUrl(url))
            apis << url;
    }
    const QString secure = config.value(QStringLiteral("secure_url")).toString().trimmed();
    const std::optional<QString> secureUrl = KivoUrl::isSecureUrl(secure) ? std::optional(secure) : std::nullopt;
    if (KivoDio *dio = m_options.dio) {
        auto update = dio->updateApis(apis, secureUrl);
        co_await std::move(update);
        auto test = dio->forceTest();
        co_await std::move(test);
    }
}

QCoro::Task<QVariantMap> HomeController::loadSupport()
{
    // Read before the first wait: the controller may be gone when the answer comes (logout),
    // and nothing below touches it; at exit the settings store may be gone as well.
    const QPointer<SettingService> settings(&m_context.settings);
    const auto forgetGroupUrl = [&settings] {
        if (settings)
            settings->remove(SettingKeys::sttGrUrl);
    };
    KivoDio *const dio = m_options.dio;
    const SystemProxy system(m_context.rpc);
    bool retry = false;
    try {
        auto first = system.support();
        co_return co_await std::move(first);
    } catch (const NetworkError &) {
        retry = true;
    } catch (...) {
        forgetGroupUrl();
        throw;
    }
    Q_ASSERT(retry);
    // The chosen base URL may be the broken part: start the transport afresh once.
    if (dio) {
        auto reset = dio->reset();
        co_await std::move(reset);
    }
    QTimer pause;
    pause.setSingleShot(true);
    pause.start(kSupportRetryPause);
    co_await pause;
    try {
        auto second = system.support();
        co_return co_await std::move(second);
    } catch (...) {
        forgetGroupUrl();
        throw;
    }
}

QCoro::Task<void> HomeController::_load()
{
    QPointer<HomeController> self(this);
    SettingService &settings = m_context.settings;
    UserService &users = m_context.users;
    const KivoRpcContext &rpc = m_context.rpc;

    try {
        auto config = loadConfig();
        co_await std::move(config);
    } catch (const std::exception &e) {
        qCInfo(lcApp) << "remote configuration unavailable:" << e.what();
        if (self)
            setOfficialUrl(settings.getString(SettingKeys::sttOfUrl).value_or(QString()));
    }
    if (!self)
        co_return;
    settings.setString(SettingKeys::sttOfUrl, m_officialUrl);

    auto supportTask = loadSupport();
    const QVariantMap support = co_await std::move(supportTask);
    // Gone means the services it was handed may be gone too (the registry closes controllers first).
    if (!self)
        co_return;
    settings.remove(SettingKeys::sttGrUrl);
    if (!support.isEmpty()) {
        settings.setCryptString(SettingKeys::sttGrUrl, support.value(QStringLiteral("groupUrl")).toString());
        settings.setString(SettingKeys::sttEmail, support.value(QStringLiteral("email")).toString());
    }

    auto info = users.updateInfo();
    co_await std::move(info);
    if (!self)
        co_return;
    auto plans = users.updatePlans(true);
    co_await std::move(plans);
    if (!self)
        co_return;
    if (m_options.version) {
        auto check = m_options.version->checkVersion();
        co_await std::move(check);
        if (!self)
            co_return;
    }
    detached(NewCouponsNotice::show(users, m_context.alerts, m_context.router), "coupon check");

    auto compareTask = [](QPointer<HomeController> owner, const KivoRpcContext &context) -> QCoro::Task<void> {
        auto request = PlanProxy(context).compare();
        const QList<QStringList> rows = co_await std::move(request);
        if (!owner)
            co_return;
        owner->m_comparisonRows.clear();
        for (const QStringList &row : rows)
            owner->m_comparisonRows << QVariant(row);
        emit owner->comparisonRowsChanged();
    };
    detached(compareTask(self, rpc), "plan comparison");
}

QCoro::Task<void> HomeController::_updatePlans()
{
    QPointer<HomeController> self(this);
    Api &api = m_context.api;
    UserService &users = m_context.users;
    auto refresh = api.requestGuard([&api, &users] { return api.sessionGuard([&users] { return users.updatePlans(); }); },
                                    true);
    co_await std::move(refresh);
    if (!self)
        co_return;
    VpnService &vpn = m_context.vpn;
    if (vpn.isStopped())
        co_return;
    const NodePermissionContext context{users, m_context.alerts, m_context.router};
    if (!checkNodePermission(m_context.nodes.current(), context)) {
        qCInfo(lcApp) << "the plan no longer allows the current node: disconnecting";
        auto stop = [](QPointer<VpnService> service) -> QCoro::Task<void> {
            if (service)
                co_await service->disconnect();
        };
        detached(stop(&vpn), "disconnect");
    }
}

void HomeController::_watchPlansChanged(bool on)
{
    if (!on) {
        delete m_watch;
        m_watch = nullptr;
        return;
    }
    if (m_watch)
        return;
    m_watch = new QTimer(this);
    m_watch->setInterval(m_options.planInterval);
    connect(m_watch, &QTimer::timeout, this, [this] { detached(_updatePlans(), "plan refresh"); });
    m_watch->start();
}

void HomeController::paused()
{
    m_paused = true;
    _watchPlansChanged(false);
}

void HomeController::resumed()
{
    m_paused = false;
    detached(_updatePlans(), "plan refresh");
    _watchPlansChanged(true);
}

void HomeController::onApplicationStateChanged(Qt::ApplicationState state)
{
    // A desktop window that merely lost the focus stays in the foreground.
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        if (!m_paused)
            paused();
    } else if (state == Qt::ApplicationActive && m_paused) {
        resumed();
    }
}

void HomeController::logout()
{
    setDrawerOpen(false);
    detached(UserProxy(m_context.rpc).logout(), "logout call");
    detached(m_context.api.sessionLogout(true), "logout");
}

void HomeController::switchAccount()
{
    setDrawerOpen(false);
    m_context.router.push(QStringLiteral("/login"));
}
