#include "stand_in_screens.h"

#include "controller_fixture.h"

#include "controllers/connect_controller.h"
#include "controllers/home_controller.h"
#include "controllers/nodes_controller.h"
#include "controllers/settings_controller.h"
#include "controllers/socks_port_controller.h"
#include "controllers/website_navigator.h"
#include "models/iso_date_time.h"
#include "models/user_plan.h"
#include "proxy/proxy.h"
#include "services/platform_channel.h"
#include "services/system_tray.h"
#include "services/node_service.h"
#include "util/setting_keys.h"
#include "services/setting_service.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr qint64 kGiB = 1024LL * 1024 * 1024;
constexpr qint64 kDay = 86400;

// A connection mode whose connect and disconnect either finish at once or stay in their
// in-between state (connecting, disconnecting) for as long as the scene lasts.
class HeldMode : public Proxy
{
public:
    using Proxy::Proxy;
    bool holdConnect = false;
    bool holdDisconnect = false;
    int socks = 0; // the ports it reports while connected
    int http = 0;

    QCoro::Task<bool> prepare() override { co_return true; }
    QCoro::Task<bool> connect(QString link, ProxyMode) override
    {
        m_link = link;
        _setState(ProxyState::connecting);
        if (holdConnect)
            co_await QCoro::sleepFor(std::chrono::hours(1));
        _setState(ProxyState::connected);
        co_return true;
    }
    QCoro::Task<bool> disconnect(QString) override
    {
        _setState(ProxyState::disconnecting);
        if (holdDisconnect)
            co_await QCoro::sleepFor(std::chrono::hours(1));
        _setState(ProxyState::disconnected);
        co_return true;
    }
    QCoro::Task<bool> setMode(ProxyMode) override { co_return true; }
    QString profileUri() const override { return m_link; }
    int socksPort() const override { return state() == ProxyState::connected ? socks : 0; }
    int httpPort() const override { return state() == ProxyState::connected ? http : 0; }

private:
    QString m_link;
};

// Notices of the stand-in modes go nowhere.
class Silent : public Messenger
{
public:
    void show(const QString &) override {}
    void showWithUrl() override {}
};
} // namespace

StandInScreens::StandInScreens() = default;
StandInScreens::~StandInScreens() = default;

namespace {
VpnService::Modes heldModes(bool withWintun)
{
    static Silent silent;
    const auto held = [](Proxy::StateCallback onState, VpnService &) -> std::unique_ptr<Proxy> {
        return std::make_unique<HeldMode>(std::move(onState), silent);
    };
    VpnService::Modes modes;
    modes.makeHttpProxy = held;
    if (withWintun)
        modes.makeWintunProxy = held;
    return modes;
}
} // namespace

ControllerFixture &StandInScreens::newFixture(bool withWintun)
{
    m_fixtures.push_back(std::make_unique<ControllerFixture>(heldModes(withWintun)));
    return *m_fixtures.back();
}

namespace {
// Brings the fixture's VPN up on its active mode, with the mode's reports delivered at once.
void connectAtOnce(ControllerFixture &f, int socksPort, int httpPort)
{
    auto *mode = static_cast<HeldMode *>(f.vpn->wintunActive() ? f.vpn->wintunProxy() : f.vpn->httpProxy());
    mode->socks = socksPort;
    mode->http = httpPort;
    f.vpn->connect(QStringLiteral("ss://stand-in"), ProxyMode::smart);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

SettingsController *settingsOver(ControllerFixture &f)
{
    // No tray host here: the taskbar choice is still kept.
    auto *channel = f.registry.put(new PlatformChannelService([](int) {}));
    auto *tray = f.registry.put(new SystemTrayService(*f.settings, *channel, f.messenger, {}));
    return f.registry.put(new SettingsController({
        .settings = *f.settings,
        .vpn = *f.vpn,
        .alerts = f.alerts,
        .connectController = [] { return nullptr; },
        .lanAddress = [] { return QStringLiteral("192.168.1.20"); },
        .tray = tray,
    }));
}
} // namespace

QVariantMap StandInScreens::settingsScreen(const QVariantMap &options)
{
    const auto option = [&options](const char *key) { return options.value(QLatin1String(key)); };
    ControllerFixture &f = newFixture(option("wintunAvailable").toBool());
    f.settings->setInt(SettingKeys::proxyMode, option("smart").toBool() ? 1 : 0);
    f.settings->setInt(SettingKeys::socksPort, option("socksPort").toInt());
    f.settings->setInt(SettingKeys::allowLan, option("allowLan").toBool() ? 1 : 0);
    f.settings->setInt(SettingKeys::wintunMode, option("wintunMode").toBool() ? 1 : 0);
    f.answer("/api/v1/system/config", QJsonObject{{"websiteEnabled", option("websiteEnabled").toBool()}});
    // The VPN service reads the stored transparent mode when it is made.
    f.vpn = std::make_unique<VpnService>(*f.settings, heldModes(option("wintunAvailable").toBool()), f.nodes.get());
    if (option("connected").toBool())
        connectAtOnce(f, option("portInUse").toInt(), 12343);
    auto *home = f.registry.put(new HomeController(f.context(), HomeController::Options()));
    return {{QStringLiteral("controller"), QVariant::fromValue(settingsOver(f))},
            {QStringLiteral("home"), QVariant::fromValue(home)},
            {QStringLiteral("connect"), QVariant::fromValue<QObject *>(nullptr)}};
}

SocksPortController *StandInScreens::socksPortScreen(const QVariantMap &options)
{
    ControllerFixture &f = newFixture();
    f.settings->setInt(SettingKeys::socksPort, options.value(QStringLiteral("socksPort")).toInt());
    const bool busy = options.value(QStringLiteral("busy")).toBool();
    if (busy) {
        connectAtOnce(f, 12345, 12343);
        static_cast<HeldMode *>(f.vpn->httpProxy())->holdDisconnect = true;
    }
    auto *port = f.registry.put(new SocksPortController({
        .settings = settingsOver(f),
        .vpn = *f.vpn,
        .messenger = f.messenger,
        .leave = [] {},
        .portFree = [](int, bool) { return true; },
    }));
    if (options.contains(QStringLiteral("portText"))) {
        port->setAutomatic(false);
        port->setPortText(options.value(QStringLiteral("portText")).toString());
    }
    if (busy)
        port->save(); // waits for the reconnect, which waits in the held disconnect
    return port;
}

QVariantMap StandInScreens::connectScreen(const QVariantMap &options)
{
    const int state = options.value(QStringLiteral("state")).toInt();
    const bool wintun = options.value(QStringLiteral("wintun")).toBool();
    ControllerFixture &f = newFixture(wintun);
    // 23 days and an hour left of a plan just under 30 days long: the ring stands at 0.23.
    const qint64 left = 23 * kDay + 3600;
    UserPlan plan;
    plan.type = 1; // PRO
    plan.duration = qint64(double(left) / 0.77);
    plan.dataQuota = 100 * kGiB;
    plan.dataUsed = 35 * kGiB;
    plan.maxDevices = 3;
    plan.expiresAt = QDateTime::currentDateTimeUtc().addSecs(left);
    f.settings->setUserString(SettingKeys::currentPlan, plan.toString());
    f.answerPlans(QJsonArray{QJsonObject{{"type", plan.type}, {"duration", plan.duration}, {"dataQuota", plan.dataQuota},
                                         {"dataUsed", plan.dataUsed}, {"maxDevices", plan.maxDevices},
                                         {"dataNextResetAt", QJsonValue::Null},
                                         {"expiresAt", IsoDateTime::format(*plan.expiresAt)}, {"state", 0}}});
    f.answer("/api/v2/nodes/acquire", QJsonObject{{"uri", "ss://stand-in"}});
    f.answer("/api/v1/system/config", QJsonObject{{"websiteEnabled", true}});
    f.settings->setInt(SettingKeys::proxyMode, 1); // smart
    f.settings->setInt(SettingKeys::wintunMode, wintun ? 1 : 0);
    // The VPN service reads the stored transparent mode when it is made.
    f.vpn = std::make_unique<VpnService>(*f.settings, heldModes(wintun), f.nodes.get());
    f.nodes->setCurrent(Node{.id = 2, .type = 2, .name = QStringLiteral("香港 02 · IPLC 高速專線"),
                             .group = QStringLiteral("香港"), .region = QStringLiteral("HK"), .nodeId = 2});

    const ControllerContext context = f.context();
    auto *connect = f.registry.put(new ConnectController(context, ConnectController::Hooks()));
    auto *home = f.registry.put(new HomeController(context, HomeController::Options()));
    auto *navigator = f.registry.put(new WebsiteNavigator(context, connect, WebsiteNavigator::Hooks()));

    auto *mode = static_cast<HeldMode *>(wintun ? f.vpn->wintunProxy() : f.vpn->httpProxy());
    mode->holdConnect = state == 1;
    mode->holdDisconnect = state == 3;
    if (state == 1) {
        connect->switchVpn(); // the sequence runs on and waits in the connecting mode
    } else if (state >= 2) {
        // The mode reports after the current step; here the reports are delivered at once, so that
        // the screen starts in its state.
        f.vpn->connect(QStringLiteral("ss://stand-in"), ProxyMode::smart);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (state == 3) {
            f.vpn->disconnect();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        }
    }
    return {{QStringLiteral("controller"), QVariant::fromValue(connect)},
            {QStringLiteral("home"), QVariant::fromValue(home)},
            {QStringLiteral("navigator"), QVariant::fromValue(navigator)}};
}

NodesController *StandInScreens::nodesScreen(const QVariantList &groups, const QVariantMap &current, int answerDelayMs)
{
    ControllerFixture &f = newFixture();
    if (!current.isEmpty()) {
        const QJsonObject node = QJsonObject::fromVariantMap(current);
        f.nodes->setCurrent(Node::fromJson(node, node.value(QStringLiteral("group")).toString()));
    }
    NodesController::Hooks hooks;
    // Without a delay the list is there as soon as the controller is.
    hooks.list = [groups, answerDelayMs](bool) -> QCoro::Task<QList<NodeGroup>> {
        if (answerDelayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(answerDelayMs));
        QList<NodeGroup> list;
        for (const QVariant &group : groups)
            list << NodeGroup::fromJson(QJsonObject::fromVariantMap(group.toMap()));
        co_return list;
    };
    return f.registry.put(new NodesController(f.context(), std::move(hooks)), 1);
}
