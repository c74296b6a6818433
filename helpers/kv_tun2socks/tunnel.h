#pragma once
// Everything that arrives on the TUN device, sorted: IPv4 TCP into lwIP and on through SOCKS5,
// IPv4 UDP to the UDP relay, IPv6 refused at once (so applications fall back to IPv4), ICMP
// and the rest dropped without an answer.
#include "event_loop.h"
#include "lwip_stack.h"
#include "reassembly.h"
#include "socket_owner.h"
#include "tcp_flow.h"
#include "udp_relay.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace packets {
struct Packet;
}

class Tunnel : public helper::Watcher, public TcpFlow::Owner
{
public:
    static constexpr size_t kMaxFlows = 4096;
    static constexpr uint16_t kForwarderPort = 53;
    static constexpr size_t kMtu = 1500;

    // The applications relayed directly instead of through SOCKS (canonical executable paths),
    // from sockets bound to source (network byte order); nothing is direct without a source.
    struct DirectList
    {
        std::unordered_set<std::string> programs;
        uint32_t source = 0;
    };

    Tunnel(helper::EventLoop &loop, int tunFd, uint16_t socksPort, DirectList direct);
    ~Tunnel() override;

    bool start();
    void onEvents(uint32_t events) override;
    // lwIP's timers, flow and session time-outs, and deferred deletions; answers how long the
    // loop may sleep.
    int service();

    helper::EventLoop &loop() override { return m_loop; }
    void finished(TcpFlow *flow) override;

private:
    void handle(const uint8_t *data, size_t size);
    void handleTcp4(const packets::Packet &packet, const uint8_t *data);
    void write(const uint8_t *data, size_t size);
    void writeUdp(std::vector<uint8_t> packet);
    err_t accept(tcp_pcb *pcb);
    // The address to relay a new flow or session from directly (local: the application's end),
    // or 0 for through the node.
    uint32_t directSource(SocketOwners::Protocol protocol, UdpEndpoint local, UdpEndpoint remote);

    helper::EventLoop &m_loop;
    int m_tun;
    uint16_t m_socksPort;
    DirectList m_direct;
    SocketOwners m_owners;
    LwipStack m_stack;
    UdpRelay m_udp;
    Reassembly m_reassembly;
    std::list<std::unique_ptr<TcpFlow>> m_flows;
    std::vector<std::unique_ptr<TcpFlow>> m_finished;
    uint64_t m_lastSweep = 0;
    std::vector<uint8_t> m_packet;
};
