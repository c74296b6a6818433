#include "app/version_wiring.h"

#include "app/service_registry.h"
#include "app/url_opener.h"
#include "controllers/controller_context.h"
#include "controllers/version.h"
#include "dududur/dududur.h"
#include "dududur/http_client.h"
#include "rpc/kivo_dio.h"
#include "services/platform_channel.h"
#include "util/detached.h"

#include <build_config.h>

namespace {

std::shared_ptr<const InstallerVerifier> buildVerifier()
{
#ifdef Q_OS_WIN
    // The system's trust call is not wired in yet: refuse every file rather than open one unchecked.
    return std::make_shared<AuthenticodeVerifier>(QString::fromUtf8(BuildConfig::updatePublisher),
                                                  [](const QString &) { return AuthenticodeVerifier::Trust(); });
#else
    return std::make_shared<DigestVerifier>(QByteArray::fromBase64(QByteArray(BuildConfig::updatePubkey)));
#endif
}

} // namespace

void installVersionCheck(ServiceRegistry &registry, UrlLauncher &launcher)
{
    VersionCheck::factory() = [&registry, &launcher]() -> std::unique_ptr<VersionCheck> {
        const std::optional<ControllerContext> context = ControllerContext::from(registry);
        auto *links = registry.find<UrlOpener>();
        if (!context || !links)
            return nullptr;
        Version::Deps deps{
            .rpc = context->rpc,
            .messenger = context->messenger,
            .alerts = context->alerts,
            .router = context->router,
            .launcher = launcher,
            .openUrl = [links](const QString &uri) { return links->openUrl(uri); },
            .verifier = buildVerifier(),
            .makeClient =
                [] {
                    auto client = HttpClient::create();
                    if (auto *dio = KivoDio::instance())
                        dio->dududur().secure(*client);
                    return client;
                },
            .terminate =
                [&registry] {
                    if (auto *channel = registry.find<PlatformChannelService>())
                        detached(channel->terminate(), "terminate for a forced update");
                },
            .tempRoot = {},
        };
        return std::make_unique<Version>(std::move(deps));
    };
}
