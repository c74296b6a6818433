#include "app/app_services.h"

#include "app/notice_messenger.h"
#include "app/service_registry.h"
#include "app/service_rpc.h"
#include "controllers/proxy_app_controller.h"
#include "platform/device_info.h"
#include "platform/platform.h"
#include "platform/qt_tray_icon.h"
#include "proxy/http_proxy.h"
#include "proxy/route_ledger.h"
#include "proxy/stale_tunnel.h"
#include "proxy/system_proxy_recovery.h"
#include "proxy/wintun_proxy.h"
#include "rpc/kivo_dio.h"
#include "services/node_service.h"
#include "services/ping_service.h"
#include "services/platform_channel.h"
#include "services/session_service.h"
#include "util/detached.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "services/system_tray.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "services/vpn_shutdown.h"
#include "util/app_info.h"
#include "util/logger.h"

#include <QDir>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>

namespace {

// The helpers and system tools of this machine, for the life of the process.
Platform &hostPlatform()
{
    static const std::unique_ptr<Platform> platform = Platform::host();
    return *platform;
}

// The connection engine is built before the window; its notices go to the window's notice
// layer once there is one.
class WindowMessenger : public Messenger
{
public:
    void show(const QString &text) override
    {
        if (auto *messenger = ServiceRegistry::instance().find<NoticeMessenger>())
            messenger->show(text);
    }
    void showWithUrl() override
    {
        if (auto *messenger = ServiceRegistry::instance().find<NoticeMessenger>())
            messenger->showWithUrl();
    }
};

Messenger &windowMessenger()
{
    static WindowMessenger messenger;
    return messenger;
}

// The user's own system proxy, remembered in the settings store while a connection replaces it.
UserSystemProxyStore userProxyStoreIn(SettingService *settings)
{
    // The engine may outlive the store at exit.
    const QPointer<SettingService> store(settings);
    return {
        .read = [store] { return store ? store->getString(SettingKeys::sysproxySaved) : std::nullopt; },
        .write = [store](const std::optional<QString> &value) {
            if (store)
                store->setString(SettingKeys::sysproxySaved, value);
        },
    };
}

// The transparent mode's routes, recorded where a restart of the computer (which drops them
// from the table) usually clears them too.
RouteLedger &hostRouteLedger()
{
#ifdef Q_OS_WIN
    const auto location = QStandardPaths::TempLocation;
#else
    const auto location = QStandardPaths::RuntimeLocation;
#endif
    static RouteLedger ledger(QDir(QStandardPaths::writableLocation(location)).filePath(RouteLedger::kFileName));
    return ledger;
}

// How long a connect waits for the API servers' addresses being resolved.
constexpr std::chrono::seconds kApiAddressWait(2);

} // namespace

void initServices(ServiceRegistry &registry, const QString &settingsDir)
{
    qCInfo(lcApp) << "starting services ...";
    auto *channel = registry.put(new PlatformChannelService());
    auto *settings = registry.put(SettingService::init(settingsDir));
    auto *session = registry.put(SessionService::init(*settings));
    auto *appInfo = registry.put(new AppInfo(*settings, &readDeviceInfo));
    const KivoRpcContext &rpc = (new ServiceRpc(*appInfo, *session))->context();
    auto *users = registry.put(UserService::init(*settings, rpc));
    auto *nodes = registry.put(NodeService::init(*settings, *users, rpc));
    const UserSystemProxyStore userProxyStore = userProxyStoreIn(settings);
    VpnService::Modes modes;
    modes.makeHttpProxy = [settings, userProxyStore](Proxy::StateCallback onState, VpnService &service) {
        return std::make_unique<HttpProxy>(
            std::move(onState), windowMessenger(),
            HttpProxy::Environment{
                .platform = hostPlatform(),
                .configuredSocksPort = [settings] { return int(settings->getInt(SettingKeys::socksPort).value_or(0)); },
                .renewLink = [&service] { service.reconnect(true); },
                .rulesDirectory = settings->directory(),
                .userProxyStore = userProxyStore,
                .shareWithLan = [settings] { return settings->getInt(SettingKeys::allowLan).value_or(0) == 1; },
            });
    };
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX)
    modes.makeWintunProxy = [settings, &registry](Proxy::StateCallback onState, VpnService &service) {
        return std::make_unique<WintunProxy>(
            std::move(onState), windowMessenger(),
            WintunProxy::Environment{
                .platform = hostPlatform(),
                .configuredSocksPort = [settings] { return int(settings->getInt(SettingKeys::socksPort).value_or(0)); },
                .renewLink = [&service] { detached(service.reconnect(true), "link renewal"); },
                .reconnect = [&service] { detached(service.reconnect(), "reconnect on a new network"); },
                .apiAddresses = []() -> QCoro::Task<QSet<QString>> {
                    KivoDio *dio = KivoDio::instance();
                    if (!dio)
                        co_return QSet<QString>();
                    co_return co_await dio->settledApiIps(kApiAddressWait);
                },
                .setLatencySource = [&registry](const QString &address) {
                    if (auto *ping = registry.find<PingService>())
                        ping->setSourceAddress(address);
                },
                .routes = hostRouteLedger(),
                .appFilterPath = QDir(settings->directory()).filePath(ProxyAppController::kFileName),
            });
    };
#endif
    registry.put(new VpnService(*settings, modes, nodes));
    registry.put(new PingService());
    registry.put(new SystemTrayService(*settings, *channel, windowMessenger(), &QtTrayIcon::create));
    // Not awaited: runs right after the current step.
    QMetaObject::invokeMethod(&registry, [&registry] { cleanCachedSP(registry); }, Qt::QueuedConnection);
    qCInfo(lcApp) << "all services started.";
}

void stopServices(ServiceRegistry &registry)
{
    if (auto *vpn = registry.find<VpnService>(); vpn && !vpn->isStopped()) {
        if (const std::exception_ptr failure = runToCompletion(disconnectWhenSettled(*vpn)))
            logFailure("disconnect at exit", failure);
    }
    registry.clear();
}

void repairAfterEarlierRun(ServiceRegistry &registry)
{
    const QPointer<VpnService> vpn = registry.find<VpnService>();
    // Not awaited; each asks about the connection again before it changes anything.
    const auto connectionUp = [vpn] { return !vpn || !vpn->isStopped(); };
    detached(resetStaleSystemProxy(hostPlatform().shell(), hostPlatform().helpers(),
                                   userProxyStoreIn(registry.find<SettingService>()), connectionUp),
             "system proxy repair");
    detached(resetStaleTunnel(hostPlatform().tools(), hostRouteLedger(), connectionUp), "stale tunnel");
}

void cleanCachedSP(ServiceRegistry &registry)
{
    auto *settings = registry.find<SettingService>();
    if (!settings)
        return;
    settings->remove(SettingKeys::legacyCachedApi);
    settings->remove(SettingKeys::legacyCachedApiIp);
    settings->remove(SettingKeys::legacyNodeIconUri);
}
