#include "proxy/vpn_channel.h"

#include "platform/method_channel.h"
#include "platform/window_vpn_channel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVpnChannel, "vpn.channel")

VpnChannel::VpnChannel(std::unique_ptr<MethodChannel> channel) : m_channel(std::move(channel)) {}

VpnChannel::~VpnChannel() = default;

VpnChannel &VpnChannel::instance()
{
    static VpnChannel channel(std::make_unique<WindowVpnChannel>(&WindowVpnChannel::mainWindow));
    return channel;
}

QCoro::Task<bool> VpnChannel::moveToBackground()
{
    const QString method = QStringLiteral("moveToBackground");
    try {
        const QVariant answer = co_await m_channel->invokeMethod(method);
        co_return answer.typeId() == QMetaType::Bool && answer.toBool();
    } catch (const PlatformError &error) {
        qCDebug(lcVpnChannel).noquote() << method << error.what();
        co_return false;
    }
}
