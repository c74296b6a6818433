#include "app/kivo_app.h"

#include "app/api_wiring.h"
#include "app/app_alert_dialog.h"
#include "app/clipboard.h"
#include "app/image_cache.h"
#include "app/image_urls.h"
#include "app/loader.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/qml_singletons.h"
#include "app/qr_dialog.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "services/platform_channel.h"
#include "app/startup_controller.h"
#include "app/theme.h"
#include "platform/url_launcher.h"
#include "rpc/kivo_dio.h"
#include "services/session_service.h"
#include "app/url_opener.h"
#include "app/version_wiring.h"
#include "controllers/version_check.h"
#include "services/setting_service.h"
#include "util/app_info.h"
#include "util/setting_keys.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QCoroQml>

KivoApp::KivoApp(ServiceRegistry &registry, std::unique_ptr<UrlLauncher> launcher, QObject *parent)
    : QObject(parent), m_registry(registry), m_launcher(std::move(launcher))
{
    const auto *settings = registry.find<SettingService>();
    const bool dark = settings && settings->getBool(SettingKeys::darkTheme).value_or(false);
    m_theme = new Theme(dark, this);
    // The settings screen switches the theme; the next start begins with the same one.
    connect(m_theme, &Theme::changed, this, [this] {
        if (auto *store = m_registry.find<SettingService>())
            store->setBool(SettingKeys::darkTheme, m_theme->dark());
    });
    m_router = new Router(registry, {}, this);
    m_clipboard = new Clipboard(this);
    m_messenger = registry.put(new NoticeMessenger(*m_router));
    m_links = registry.put(new UrlOpener(*m_router, *m_launcher, *m_clipboard, *m_messenger));
    m_alerts = registry.put(new AppAlertDialog(*m_router));
    registry.put(new LoadingDialog(*m_router, *m_messenger));
    Loader::setMessenger(m_messenger);
    wireApi(registry, *m_router, *m_messenger);
    installVersionCheck(registry, *m_launcher);
    m_startup = new StartupController(*m_router, startupSources(registry), StartupController::kPause, this);
    m_images = new ImageUrls(this);
    m_qrDialog = new QrDialog(*m_router, this);
}

KivoApp::~KivoApp()
{
    // Its checkers would reach this window's launcher.
    VersionCheck::factory() = nullptr;
}

StartupController::Sources KivoApp::startupSources(ServiceRegistry &registry)
{
    // Looked up when the start-up screen runs: without them the client goes to the welcome screen.
    return {
        [&registry]() -> QCoro::Task<> {
            if (auto *info = registry.find<AppInfo>())
                info->init();
            if (KivoDio *dio = KivoDio::instance())
                co_await dio->whenStarted();
        },
        [&registry] {
            const auto *info = registry.find<AppInfo>();
            return info ? info->udid() : QString();
        },
        [&registry] {
            const auto *session = registry.find<SessionService>();
            return session ? session->token() : QString();
        },
        [&registry] {
            const auto *info = registry.find<AppInfo>();
            return info ? info->name() : QString();
        },
    };
}

void KivoApp::prepareApplication()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The environment's fallback picks Japanese glyph forms; choose the Traditional Chinese face ourselves.
    const QStringList families = QFontDatabase::families();
    for (const QString &family : {QStringLiteral("Noto Sans CJK HK"), QStringLiteral("Noto Sans CJK TC")}) {
        if (families.contains(family)) {
            QFont font(family);
            font.setPixelSize(14);
            QGuiApplication::setFont(font);
            break;
        }
    }
}

bool KivoApp::load(QQmlApplicationEngine &engine)
{
    RouterSingleton::provide(m_router);
    ThemeSingleton::provide(m_theme);
    LinksSingleton::provide(m_links);
    MessengerSingleton::provide(m_messenger);
    AlertsSingleton::provide(m_alerts);
    StartupSingleton::provide(m_startup);
    ClipboardSingleton::provide(m_clipboard);
    ImageUrlsSingleton::provide(m_images);
    QrDialogSingleton::provide(m_qrDialog);
    registerQmlTypes();
    static ImageCacheFactory imageCache; // outlives every engine
    engine.setNetworkAccessManagerFactory(&imageCache);
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    // From now on its close and minimise requests go through the platform channel.
    if (auto *channel = m_registry.find<PlatformChannelService>())
        channel->attachWindow(qobject_cast<QWindow *>(engine.rootObjects().constFirst()));
    m_router->replaceAll(RouteTable::kInitialRoute);
    return true;
}

void KivoApp::registerQmlTypes()
{
    // The Kivo module registers itself when first imported; naming its registration here keeps
    // the linker from dropping it out of the static library. The read of a volatile is kept by
    // an optimising compiler, which drops an unused constant and the reference with it.
    static void (*volatile const kivoModule)() = &qml_register_types_Kivo;
    (void)kivoModule;
    QCoro::Qml::registerTypes();
}
