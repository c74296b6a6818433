#include "controllers/socks_port_controller.h"

#include "app/api.h"
#include "app/notice_messenger.h"
#include "app/router.h"
#include "app/service_registry.h"
#include "controllers/settings_controller.h"
#include "services/vpn_service.h"
#include "util/messenger.h"
#include "util/net.h"

#include <QRegularExpression>

SocksPortController::Choice SocksPortController::validate(bool automatic, const QString &text)
{
    if (automatic)
        return {};
    // The whole text is the number: a prefix such as the 12 of "12a" is no port.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return {0, kInvalidText};
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    if (!ok || value < kMinPort || value > kMaxPort)
        return {0, kRangeText};
    return {int(value), {}};
}

SocksPortController::SocksPortController(Deps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_settings(m_deps.settings)
{
    const int port = m_settings ? m_settings->socksPort() : 0;
    m_automatic = port < 1;
    m_portText = m_automatic ? QString() : QString::number(port);
}

SocksPortController *SocksPortController::create(ServiceRegistry &registry, int routeUid)
{
    const auto found = registry.findAll<SettingsController, VpnService, NoticeMessenger, Api>();
    if (!found)
        return nullptr;
    auto &[settings, vpn, messenger, api] = *found;
    Router &router = api.router();
    return new SocksPortController({
        .settings = &settings,
        .vpn = vpn,
        .messenger = messenger,
        .leave =
            [&router, routeUid] {
                if (router.topUid() == routeUid)
                    router.pop();
            },
        .portFree =
            [](int port, bool allInterfaces) {
                const QHostAddress address(allInterfaces ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost);
                return Net::canListen(address, quint16(port));
            },
    });
}

void SocksPortController::setAutomatic(bool automatic)
{
    if (automatic == m_automatic)
        return;
    m_automatic = automatic;
    emit automaticChanged();
}

void SocksPortController::setPortText(const QString &text)
{
    if (text == m_portText)
        return;
    m_portText = text;
    emit portTextChanged();
}

void SocksPortController::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QCoro::Task<bool> SocksPortController::save()
{
    if (m_busy || !m_settings)
        co_return false;
    const Choice choice = validate(m_automatic, m_portText);
    if (!choice.notice.isEmpty()) {
        m_deps.messenger.show(choice.notice);
        co_return false;
    }
    const QPointer<SocksPortController> self(this);
    if (choice.port != m_settings->socksPort()) {
        // kv-ss-local cannot bind a port another program holds, and the connection would end
        // without saying why. The running connection's own port is free once it reconnects.
        if (choice.port != 0 && choice.port != m_deps.vpn.socksPort() && m_deps.portFree &&
            !m_deps.portFree(choice.port, m_settings->allowLan())) {
            m_deps.messenger.show(kInvalidText);
            co_return false;
        }
        m_settings->setSocksPort(choice.port);
        setBusy(true);
        co_await m_deps.vpn.reconnect();
        if (!self)
            co_return true;
        setBusy(false);
    }
    if (m_deps.leave)
        m_deps.leave();
    co_return true;
}

QCoro::QmlTask SocksPortController::confirm()
{
    return save();
}
