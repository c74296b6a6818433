// The network test's reported download speeds against the rate the stand-in back end paces its
// test file at (1, 8 and 32 MB/s): the domestic download goes direct, the international one
// through the node (system-proxy mode, kv-ss-local, the node's port, ss-server). Prints the
// median of each ratio over the runs; within 10 % is the target.
//
//   bench_network_test_speed [runs]
#include "await_task.h"
#include "backend_rpc.h"
#include "recording_messenger.h"
#include "system_proxy_sandbox.h"

#include "app/api.h"
#include "app/app_alert_dialog.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/network_test_controller.h"
#include "platform/icmp_pinger.h"
#include "platform/linux_system_tools.h"
#include "platform/platform.h"
#include "platform/process_runner.h"
#include "proxy/http_proxy.h"
#include "rpc/node_proxy.h"
#include "rpc/user_proxy.h"
#include "services/node_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace {
const QString kProxyDir = QStringLiteral(KIVO_BINARY_DIR "/proxy");
constexpr qint64 kSeconds = 2; // each download's length at the paced rate

// The echo is not measured here.
class InstantPinger : public IcmpPinger
{
public:
    QCoro::Task<std::optional<qint64>> echo(QString) override { co_return 1000; }
};

double kbPerSecond(const QString &log, const QString &title)
{
    const QRegularExpression line(title + QStringLiteral(": \\d+ms, ([0-9.]+)KB/s"));
    const QRegularExpressionMatch match = line.match(log);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false;*.warning=false");
    SystemProxySandbox sandbox;
    sandbox.enter();

    BackendRpc remote;
    if (!remote.start()) {
        std::fprintf(stderr, "the stand-in back end did not start\n");
        return 1;
    }
    Platform platform(std::make_unique<ProcessRunner>(), ProxyFolder(kProxyDir),
                      [](Shell &shell, const ProxyFolder &folder) { return std::make_unique<LinuxSystemTools>(shell, folder); });
    remote.appInfo->updateUdid(awaitTask(UserProxy(*remote.rpc).udid(remote.appInfo->fingerprint())));
    const SessionGrant grant = awaitTask(UserProxy(*remote.rpc).login(QStringLiteral("10001"), QStringLiteral("kivo1234")));
    remote.session->setToken(grant.token, grant.id);
    std::unique_ptr<UserService> users(UserService::init(*remote.settings, *remote.rpc));
    awaitTask(users->updatePlans());
    std::unique_ptr<NodeService> nodes(NodeService::init(*remote.settings, *users, *remote.rpc));
    nodes->setCurrent(awaitTask(NodeProxy(*remote.rpc).list(true)).first().items.first());

    ServiceRegistry registry;
    Router router(registry);
    RecordingMessenger messenger;
    AppAlertDialog alerts(router);
    Api api(registry, router, messenger, *remote.settings, *remote.session, Api::LogoutHooks{});
    VpnService::Modes modes;
    modes.makeHttpProxy = [&](Proxy::StateCallback onState, VpnService &) {
        return std::make_unique<HttpProxy>(std::move(onState), messenger,
                                           HttpProxy::Environment{.platform = platform,
                                                                  .configuredSocksPort = [] { return 0; },
                                                                  .rulesDirectory = remote.dir.path()});
    };
    VpnService vpn(*remote.settings, modes, nodes.get());

    std::printf("%-10s %14s %14s %14s %14s\n", "rate", "direct KB/s", "direct ratio", "node KB/s", "node ratio");
    for (const qint64 megabytes : {1, 8, 32}) {
        const qint64 rate = megabytes * 1000 * 1000;
        const QString url = remote.backendUrl()
                            + QStringLiteral("/__down?bytes=%1&rate=%2").arg(rate * kSeconds).arg(rate);
        QList<double> direct;
        QList<double> node;
        for (int run = 0; run < runs; ++run) {
            NetworkTestController test({
                .rpc = *remote.rpc,
                .vpn = vpn,
                .nodes = *nodes,
                .api = api,
                .messenger = messenger,
                .alerts = alerts,
                .router = router,
                .icmp = std::make_shared<InstantPinger>(),
                .configuredTargets = [&url] { return QStringList{QStringLiteral("127.0.0.1"), url, url}; },
            });
            test.onInit();
            awaitTask(test.startTest());
            direct << kbPerSecond(test.logText(), QStringLiteral("本地網速"));
            node << kbPerSecond(test.logText(), QStringLiteral("國際網速"));
            if (test.state() != NetworkTestController::finished)
                std::fprintf(stderr, "run ended in state %d:\n%s\n", test.state(), qPrintable(test.logText()));
        }
        const double paced = double(rate) / 1000.0; // KB/s as the test reports it: bytes per ms
        std::printf("%-10s %14.0f %14.3f %14.0f %14.3f\n", qPrintable(QStringLiteral("%1 MB/s").arg(megabytes)),
                    median(direct), median(direct) / paced, median(node), median(node) / paced);
    }
    awaitTask(platform.tools().killImage(QStringLiteral("kv-ss-local.exe")));
    return 0;
}
