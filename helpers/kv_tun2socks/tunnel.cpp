#include "tunnel.h"

#include "log.h"
#include "packets.h"

#include <algorithm>
#include <cerrno>
#include <lwip/tcp.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace {
constexpr int kPacketsPerWakeup = 256;
constexpr uint64_t kSweepIntervalMs = 1000;
} // namespace

Tunnel::Tunnel(helper::EventLoop &loop, int tunFd, uint16_t socksPort, DirectList direct)
    : m_loop(loop),
      m_tun(tunFd),
      m_socksPort(socksPort),
      m_direct(std::move(direct)),
      m_stack([this](const uint8_t *data, size_t size) { write(data, size); },
              [this](tcp_pcb *pcb) { return accept(pcb); }),
      m_udp(loop, socksPort, kForwarderPort,
            [this](UdpEndpoint application, UdpEndpoint destination) {
                return directSource(SocketOwners::Protocol::Udp, application, destination);
            },
            [this](const uint8_t *data, size_t size) { writeUdp(std::vector<uint8_t>(data, data + size)); }),
      m_packet(65536)
{
}

Tunnel::~Tunnel()
{
    m_loop.unwatch(m_tun);
}

bool Tunnel::start()
{
    m_lastSweep = helper::nowMs();
    return m_loop.watch(m_tun, EPOLLIN, this);
}

void Tunnel::onEvents(uint32_t events)
{
    if (events & (EPOLLERR | EPOLLHUP)) {
        helper::log(helper::LogLevel::Error, "the TUN device is gone");
        m_loop.quit(1);
        return;
    }
    for (int i = 0; i < kPacketsPerWakeup; ++i) {
        const ssize_t n = read(m_tun, m_packet.data(), m_packet.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        if (n <= 0) {
            helper::log(helper::LogLevel::Error, "the TUN device is gone");
            m_loop.quit(1);
            return;
        }
        handle(m_packet.data(), size_t(n));
    }
}

void Tunnel::handle(const uint8_t *data, size_t size)
{
    const auto packet = packets::parse(data, size);
    if (!packet)
        return;
    if (packet->fragment) {
        // UDP larger than the MTU arrives in pieces; TCP keeps to the MTU and never does.
        if (packet->version == 4 && packet->protocol == packets::kUdp) {
            if (const auto whole = m_reassembly.add(*packet, data, helper::nowMs()))
                handle(whole->data(), whole->size());
        }
        return;
    }
    if (packet->version == 6) {
        // No IPv6 through the tunnel: refused at once rather than left to time out.
        const auto answer = packet->protocol == packets::kTcp ? packets::tcpReset(*packet)
                            : packet->protocol == packets::kUdp ? packets::icmp6Unreachable(*packet, data)
                                                                : std::vector<uint8_t>();
        if (!answer.empty())
            write(answer.data(), answer.size());
        return;
    }
    if (packet->protocol == packets::kTcp)
        handleTcp4(*packet, data);
    else if (packet->protocol == packets::kUdp)
        m_udp.send(*packet, data);
    // ICMP echo and everything else: no answer, so nothing looks reachable that is not.
}

void Tunnel::handleTcp4(const packets::Packet &packet, const uint8_t *data)
{
    const bool syn = (packet.tcpFlags & (packets::kSyn | packets::kAck | packets::kRst)) == packets::kSyn;
    if (syn && m_flows.size() >= kMaxFlows) {
        const auto answer = packets::tcpReset(packet);
        if (!answer.empty())
            write(answer.data(), answer.size());
        return;
    }
    m_stack.input(data, packet.length, packet.destination4(), packet.destinationPort, syn);
}

err_t Tunnel::accept(tcp_pcb *pcb)
{
    if (m_flows.size() >= kMaxFlows) {
        tcp_abort(pcb);
        return ERR_ABRT;
    }
    // DNS over TCP goes through SOCKS like any connection: the forwarder's own queries to its
    // upstreams are among them.
    const TcpFlow::Target target{ip4_addr_get_u32(ip_2_ip4(&pcb->local_ip)), pcb->local_port};
    const uint32_t source = directSource(SocketOwners::Protocol::Tcp,
                                         {ip4_addr_get_u32(ip_2_ip4(&pcb->remote_ip)), pcb->remote_port},
                                         {target.address, target.port});
    auto flow = std::make_unique<TcpFlow>(*this, pcb, target, m_socksPort, source);
    if (!flow->start()) {
        flow.reset(); // detaches from pcb
        tcp_abort(pcb);
        return ERR_ABRT;
    }
    m_flows.push_back(std::move(flow));
    return ERR_OK;
}

uint32_t Tunnel::directSource(SocketOwners::Protocol protocol, UdpEndpoint local, UdpEndpoint remote)
{
    // A listed program goes directly; an unknown owner (gone already, another user's, a failed
    // look-up) goes through the node, so nothing leaves around the tunnel by mistake. DNS always
    // goes to the forwarder.
    if (!m_direct.source || m_direct.programs.empty() || remote.port == kForwarderPort)
        return 0;
    const std::string owner = m_owners.owner(protocol, local.address, local.port, remote.address, remote.port);
    return !owner.empty() && m_direct.programs.count(owner) ? m_direct.source : 0;
}

void Tunnel::finished(TcpFlow *flow)
{
    const auto found = std::find_if(m_flows.begin(), m_flows.end(), [flow](const auto &f) { return f.get() == flow; });
    if (found == m_flows.end())
        return;
    m_finished.push_back(std::move(*found));
    m_flows.erase(found);
}

void Tunnel::write(const uint8_t *data, size_t size)
{
    // The kernel takes or drops the packet at once; a dropped one is TCP's to resend.
    if (::write(m_tun, data, size) < 0)
        helper::log(helper::LogLevel::Debug, "TUN write failed: errno %d", errno);
}

void Tunnel::writeUdp(std::vector<uint8_t> packet)
{
    for (const auto &piece : packets::fragments4(std::move(packet), kMtu))
        write(piece.data(), piece.size());
}

int Tunnel::service()
{
    const uint32_t lwipWait = m_stack.runTimers();
    const uint64_t now = helper::nowMs();
    if (now - m_lastSweep >= kSweepIntervalMs) {
        m_lastSweep = now;
        for (auto it = m_flows.begin(); it != m_flows.end();) {
            TcpFlow *flow = (it++)->get(); // a time-out moves the flow out of the list
            flow->checkTimeouts(now);
        }
        m_udp.checkTimeouts(now);
        m_reassembly.expire(now);
    }
    m_finished.clear();
    m_udp.collect();
    const uint64_t sweepWait = kSweepIntervalMs - std::min(kSweepIntervalMs, now - m_lastSweep);
    return int(std::min<uint64_t>(lwipWait, sweepWait));
}
