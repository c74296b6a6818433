#include "app_session.h"
#include "await_task.h"
#include "test_support.h"

#include "app/app_alert_dialog.h"
#include "app/app_services.h"
#include "app/kivo_app.h"
#include "app/router.h"
#include "app/theme.h"
#include "controllers/home_controller.h"
#include "platform/url_launcher.h"
#include "rpc/kivo_dio.h"
#include "services/node_service.h"
#include "services/session_service.h"
#include "services/setting_service.h"
#include "services/user_service.h"
#include "services/vpn_service.h"
#include "util/app_info.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtTest>

namespace {
class NoLauncher : public UrlLauncher
{
public:
    bool canLaunch(const QUrl &) const override { return false; }
    bool launch(const QUrl &) override { return false; }
};
} // namespace

AppSession::AppSession()
{
    m_sandbox.enter();
}

AppSession::~AppSession()
{
    stop();
}

bool AppSession::startBackend()
{
    // The helpers live in a proxy folder beside the executable; the test's is the build's.
    const QString helpers = QCoreApplication::applicationDirPath() + QStringLiteral("/proxy");
    if (!QFileInfo::exists(helpers) && !QFile::link(QStringLiteral(KIVO_BINARY_DIR "/proxy"), helpers))
        return false;
    if (!QFile::exists(helpers + QStringLiteral("/kv-ss-local")))
        return false;
    m_backend = std::make_unique<BackendProcess>();
    return m_backend->start();
}

QString AppSession::baseUrl() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(m_backend->tlsPort());
}

bool AppSession::startClient()
{
    KivoApp::prepareApplication();
    initServices(registry(), m_settingsDir.path());
    if (!awaitTask(KivoDio::init(service<SettingService>())))
        return false;
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_app = std::make_unique<KivoApp>(registry(), std::make_unique<NoLauncher>());
    if (!m_app->load(*m_engine))
        return false;
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
    m_ui = std::make_unique<WindowDriver>(m_window);
    return m_window && QTest::qWaitForWindowExposed(m_window);
}

void AppSession::stop()
{
    if (!m_app)
        return;
    if (auto *vpn = registry().find<VpnService>(); vpn && !vpn->isStopped())
        awaitTask(vpn->disconnect());
    registry().clear();
    TestSupport::flushEvents();
    m_ui.reset();
    m_engine.reset();
    m_app.reset();
}

void AppSession::shoot(const QString &name, int settleMs)
{
    const QString dir = qEnvironmentVariable("KIVO_SHOTS");
    if (dir.isEmpty() || !m_window)
        return;
    if (settleMs > 0)
        QTest::qWait(settleMs);
    Theme &theme = m_app->theme();
    const bool wasDark = theme.dark();
    for (const bool dark : {false, true}) {
        theme.setDark(dark);
        TestSupport::flushEvents();
        m_window->grabWindow().save(QStringLiteral("%1/%2_%3.png").arg(dir, name, dark ? u"dark" : u"light"));
    }
    theme.setDark(wasDark);
}

Router &AppSession::router()
{
    return m_app->router();
}

void AppSession::connectVpn()
{
    VpnService &vpn = service<VpnService>();
    QVERIFY(awaitTask(vpn.prepare()));
    const QString link = awaitTask(service<NodeService>().acquireCurrent()).value(QStringLiteral("uri")).toString();
    QVERIFY2(link.startsWith(QStringLiteral("ssr://")), qPrintable(link));
    QVERIFY(awaitTask(vpn.connect(link, ProxyMode::all)));
    QTRY_VERIFY(vpn.isConnected());
}

void AppSession::waitForHomeLoad()
{
    auto *home = registry().find<HomeController>();
    QVERIFY(home);
    QSignalSpy loaded(home, &HomeController::loadFinished);
    QVERIFY(loaded.wait(15000));
    // A new account's welcome coupon is announced in a dialog over the home screen.
    QTest::qWait(800);
    for (int i = 0; i < 5 && router().isDialogOnTop(); ++i) {
        service<AppAlertDialog>().close(false);
        QTest::qWait(100);
    }
    QVERIFY(!router().isDialogOnTop());
    m_ui->waitForDialogsGone();
}

void AppSession::collectGarbage()
{
    m_engine->collectGarbage();
    TestSupport::flushEvents();
}

AppSession::Services AppSession::watchServices()
{
    return {&service<SettingService>(), &service<SessionService>(), &service<AppInfo>(),
            &service<UserService>(),    &service<NodeService>(),    &service<VpnService>()};
}
