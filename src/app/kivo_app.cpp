#include "app/kivo_app.h"

#include "app/api_wiring.h"
#include "app/app_alert_dialog.h"
#include "app/clipboard.h"
#include "app/image_cache.h"
#include "app/image_urls.h"
#include "app/loader.h"
#include "app/loading_dialog.h"
#include "app/notice_messenger.h"
#include "app/pending_value.h"
#include "app/qr_code.h"
#include "app/qr_dialog.h"
#include "app/ping_text_state.h"
#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/startup_controller.h"
#include "app/swiper_controller.h"
#include "app/theme.h"
#include "app/time_texts.h"
#include "platform/url_launcher.h"
#include "services/session_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"
#include "util/app_info.h"
#include "util/currency.h"
#include "util/text_limit.h"
#include "app/url_opener.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QtQml>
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
    m_startup = new StartupController(*m_router, startupSources(registry), StartupController::kPause, this);
}

KivoApp::~KivoApp() = default;

StartupController::Sources KivoApp::startupSources(ServiceRegistry &registry)
{
    // Looked up when the start-up screen runs: without them the client goes to the welcome screen.
    return {
        [&registry]() -> QCoro::Task<> {
            if (auto *info = registry.find<AppInfo>())
                info->init();
            co_return;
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
    qmlRegisterSingletonInstance("Kivo", 1, 0, "Router", m_router);
    qmlRegisterSingletonInstance("Kivo", 1, 0, "Theme", m_theme);
    qmlRegisterSingletonInstance("Kivo", 1, 0, "Links", m_links);
    qmlRegisterSingletonInstance("Kivo", 1, 0, "Registry", &m_registry);
    registerWidgetTypes();
    qmlRegisterSingletonInstance("Kivo", 1, 0, "Messenger", m_messenger);
    qmlRegisterSingletonInstance("Kivo", 1, 0, "AppAlertDialog", m_alerts);
    qmlRegisterSingletonInstance("Kivo", 1, 0, "Startup", m_startup);
    qmlRegisterSingletonInstance("Kivo", 1, 0, "Clipboard", m_clipboard);
    qmlRegisterSingletonInstance("Kivo", 1, 0, "ImageUrls", new ImageUrls(this));
    qmlRegisterSingletonInstance("Kivo", 1, 0, "QrDialog", new QrDialog(*m_router, this));
    static ImageCacheFactory imageCache; // outlives every engine
    engine.setNetworkAccessManagerFactory(&imageCache);
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    m_router->replaceAll(RouteTable::kInitialRoute);
    return true;
}

void KivoApp::registerWidgetTypes()
{
    QCoro::Qml::registerTypes();
    qmlRegisterUncreatableType<PendingValue>("Kivo", 1, 0, "PendingValue", QStringLiteral("made by controllers"));
    qmlRegisterType<Loader>("Kivo", 1, 0, "LoaderState");
    qmlRegisterType<SwiperController>("Kivo", 1, 0, "SwiperController");
    qmlRegisterType<PingTextState>("Kivo", 1, 0, "PingTextState");
    // Stateless: each engine gets its own.
    qmlRegisterSingletonType<Currency>("Kivo", 1, 0, "Currency",
                                       [](QQmlEngine *, QJSEngine *) -> QObject * { return new Currency(); });
    qmlRegisterType<QrCode>("Kivo", 1, 0, "QrCode");
    qmlRegisterSingletonType<TimeTexts>("Kivo", 1, 0, "TimeTexts", [](QQmlEngine *, QJSEngine *) -> QObject * {
        return new TimeTexts;
    });
    qmlRegisterSingletonType<TextLimit>("Kivo", 1, 0, "TextLimit",
                                        [](QQmlEngine *, QJSEngine *) -> QObject * { return new TextLimit; });
}
