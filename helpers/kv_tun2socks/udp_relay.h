#pragma once
// The UDP sessions of the tunnel, one per application source address and port (and, for DNS,
// per server asked), at most kMaxSessions: a new one displaces the longest idle.
#include "udp_session.h"

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace packets {
struct Packet;
}

class UdpRelay
{
public:
    static constexpr size_t kMaxSessions = 1024;
    static constexpr uint16_t kDnsPort = 53;

    // The address to send a new session's datagrams from directly, or 0 for through SOCKS.
    using DirectSource = std::function<uint32_t(UdpEndpoint application, UdpEndpoint destination)>;

    UdpRelay(helper::EventLoop &loop, uint16_t socksPort, uint16_t forwarderPort, DirectSource directSource,
             UdpSession::PacketWriter writer);

    // An IPv4/UDP datagram from the device.
    void send(const packets::Packet &packet, const uint8_t *data);
    // Ends idle sessions and drops those that ended.
    void checkTimeouts(uint64_t now);
    // Deletes sessions that ended or were displaced. Only between event batches: an event
    // already fetched may still name one of them.
    void collect();

private:
    using Key = std::tuple<uint32_t, uint16_t, uint32_t, uint16_t>;
    void makeRoom();
    void retire(std::map<Key, std::unique_ptr<UdpSession>>::iterator session);

    helper::EventLoop &m_loop;
    uint16_t m_socksPort;
    uint16_t m_forwarderPort;
    DirectSource m_directSource;
    UdpSession::PacketWriter m_writer;
    std::map<Key, std::unique_ptr<UdpSession>> m_sessions;
    std::vector<std::unique_ptr<UdpSession>> m_retired;
};
