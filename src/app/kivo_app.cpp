#include "app/kivo_app.h"

#include "app/route_table.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "app/theme.h"
#include "platform/url_launcher.h"
#include "services/setting_keys.h"
#include "services/setting_service.h"
#include "util/url.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QtQml>

KivoApp::KivoApp(ServiceRegistry &registry, std::unique_ptr<UrlLauncher> launcher, QObject *parent)
    : QObject(parent), m_registry(registry), m_launcher(std::move(launcher))
{
    const auto *settings = registry.find<SettingService>();
    const bool dark = settings && settings->getBool(SettingKeys::darkTheme).value_or(false);
    m_theme = new Theme(dark, this);
    m_router = new Router(registry, {}, this);
    m_links = new UrlOpener(*m_router, *m_launcher, this);
}

KivoApp::~KivoApp() = default;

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
    engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    m_router->replaceAll(RouteTable::kInitialRoute);
    return true;
}
