#pragma once
#include <QCoroTask>
#include <memory>

class MethodChannel;

// The bridge to the native window host's channel "net.kivoapp.kivo.channels/vpn".
class VpnChannel
{
public:
    static inline constexpr char kName[] = "net.kivoapp.kivo.channels/vpn";

    explicit VpnChannel(std::unique_ptr<MethodChannel> channel);
    ~VpnChannel();

    // Created on first use, on the window host of this build.
    static VpnChannel &instance();

    // Asks the host to move the application to the background; false when the host gives
    // no answer or fails.
    QCoro::Task<bool> moveToBackground();

private:
    std::unique_ptr<MethodChannel> m_channel;
};
