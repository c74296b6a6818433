#include "udp_session.h"

#include "log.h"
#include "packets.h"
#include "socks5.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint64_t kHandshakeTimeoutMs = 10000;
uint8_t datagram[65536]; // one thread: shared by every session

sockaddr_in socketAddress(UdpEndpoint endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = endpoint.address;
    address.sin_port = htons(endpoint.port);
    return address;
}

UdpEndpoint loopback(uint16_t port)
{
    return {htonl(INADDR_LOOPBACK), port};
}

} // namespace

UdpSession::UdpSession(helper::EventLoop &loop, UdpEndpoint application, PacketWriter writer)
    : m_loop(loop), m_application(application), m_writer(std::move(writer))
{
    touch();
}

UdpSession::~UdpSession()
{
    if (m_udp >= 0) {
        m_loop.unwatch(m_udp);
        close(m_udp);
    }
}

bool UdpSession::openUdp(UdpEndpoint peer)
{
    m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_udp < 0)
        return false;
    const sockaddr_in address = socketAddress(peer);
    return connect(m_udp, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
           m_loop.watch(m_udp, EPOLLIN, this);
}

bool UdpSession::openUdpFrom(uint32_t source)
{
    m_udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_udp < 0)
        return false;
    const sockaddr_in address = socketAddress({source, 0});
    return bind(m_udp, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 &&
           m_loop.watch(m_udp, EPOLLIN, this);
}

void UdpSession::reply(UdpEndpoint source, const uint8_t *payload, size_t size)
{
    const auto packet = packets::udp4(source.address, source.port, m_application.address, m_application.port,
                                      payload, size);
    if (!packet.empty())
        m_writer(packet.data(), packet.size());
    touch();
}

void UdpSession::end()
{
    m_ended = true;
}

void UdpSession::checkTimeouts(uint64_t now)
{
    if (now - m_lastActivity > idleTimeoutMs())
        end();
}

void UdpSession::touch()
{
    m_lastActivity = helper::nowMs();
}

DnsSession::DnsSession(helper::EventLoop &loop, UdpEndpoint application, UdpEndpoint server, uint16_t forwarderPort,
                       PacketWriter writer)
    : UdpSession(loop, application, std::move(writer)), m_server(server), m_forwarderPort(forwarderPort)
{
}

bool DnsSession::start()
{
    return openUdp(loopback(m_forwarderPort));
}

void DnsSession::send(UdpEndpoint, const uint8_t *payload, size_t size)
{
    ::send(m_udp, payload, size, 0); // a lost query is the resolver's to retry
    touch();
}

void DnsSession::onEvents(uint32_t)
{
    if (ended())
        return;
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = recv(m_udp, datagram, sizeof datagram, 0);
        if (n < 0)
            return; // EAGAIN, or a refused port: the forwarder may come back
        reply(m_server, datagram, size_t(n));
    }
}

DirectSession::DirectSession(helper::EventLoop &loop, UdpEndpoint application, uint32_t source,
                             PacketWriter writer)
    : UdpSession(loop, application, std::move(writer)), m_source(source)
{
}

bool DirectSession::start()
{
    return openUdpFrom(m_source);
}

void DirectSession::send(UdpEndpoint destination, const uint8_t *payload, size_t size)
{
    const sockaddr_in address = socketAddress(destination);
    ::sendto(m_udp, payload, size, 0, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    touch();
}

void DirectSession::onEvents(uint32_t)
{
    if (ended())
        return;
    for (int i = 0; i < 16; ++i) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(m_udp, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (n < 0)
            return; // EAGAIN, or an ICMP error of an earlier datagram: UDP's loss to bear
        reply({from.sin_addr.s_addr, ntohs(from.sin_port)}, datagram, size_t(n));
    }
}

AssociateSession::AssociateSession(helper::EventLoop &loop, UdpEndpoint application, uint16_t socksPort,
                                   PacketWriter writer)
    : UdpSession(loop, application, std::move(writer)), m_socksPort(socksPort)
{
    m_started = helper::nowMs();
}

AssociateSession::~AssociateSession()
{
    if (m_control >= 0) {
        m_loop.unwatch(m_control);
        close(m_control);
    }
}

bool AssociateSession::start()
{
    m_control = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_control < 0)
        return false;
    const sockaddr_in proxy = socketAddress(loopback(m_socksPort));
    if (connect(m_control, reinterpret_cast<const sockaddr *>(&proxy), sizeof proxy) < 0 && errno != EINPROGRESS)
        return false;
    return m_loop.watch(m_control, EPOLLOUT, &m_controlWatcher);
}

void AssociateSession::send(UdpEndpoint destination, const uint8_t *payload, size_t size)
{
    touch();
    if (m_stage == Stage::Ready) {
        transmit(destination, payload, size);
    } else if (m_waiting.size() < kMaxWaiting) {
        m_waiting.emplace_back(destination, std::vector<uint8_t>(payload, payload + size));
    }
}

void AssociateSession::transmit(UdpEndpoint destination, const uint8_t *payload, size_t size)
{
    if (size + socks5::kUdpHeaderIpv4 > sizeof datagram)
        return;
    socks5::udpHeader(datagram, destination.address, destination.port);
    std::memcpy(datagram + socks5::kUdpHeaderIpv4, payload, size);
    ::send(m_udp, datagram, size + socks5::kUdpHeaderIpv4, 0);
}

void AssociateSession::onControl(uint32_t events)
{
    if (ended())
        return;
    if (m_stage == Stage::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(m_control, SOL_SOCKET, SO_ERROR, &error, &length);
        const auto greeting = socks5::greeting();
        if (error != 0 || (events & (EPOLLERR | EPOLLHUP)) ||
            ::send(m_control, greeting.data(), greeting.size(), MSG_NOSIGNAL) != ssize_t(greeting.size())) {
            end();
            return;
        }
        m_stage = Stage::Greeting;
        m_loop.modify(m_control, EPOLLIN, &m_controlWatcher);
        return;
    }
    const ssize_t n = read(m_control, m_handshake + m_handshakeSize, sizeof m_handshake - m_handshakeSize);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0 || m_stage == Stage::Ready) {
        end(); // the association lasts exactly as long as its control connection
        return;
    }
    m_handshakeSize += size_t(n);
    if (m_stage == Stage::Greeting) {
        const auto progress = socks5::methodReply(m_handshake, m_handshakeSize);
        if (progress == socks5::Progress::NeedMore)
            return;
        const auto request = socks5::request(socks5::kUdpAssociate, 0, 0);
        if (progress == socks5::Progress::Failed || m_handshakeSize > 2 ||
            ::send(m_control, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
            end();
            return;
        }
        m_handshakeSize = 0;
        m_stage = Stage::Requesting;
        return;
    }
    socks5::Reply reply;
    const auto progress = socks5::reply(m_handshake, m_handshakeSize, reply);
    if (progress == socks5::Progress::NeedMore)
        return;
    if (progress == socks5::Progress::Failed || reply.port == 0) {
        helper::log(helper::LogLevel::Info, "UDP ASSOCIATE refused");
        end();
        return;
    }
    // A relay at "any address" means the SOCKS server's own.
    associated({reply.address != 0 ? reply.address : htonl(INADDR_LOOPBACK), reply.port});
}

void AssociateSession::associated(UdpEndpoint relay)
{
    if (!openUdp(relay)) {
        end();
        return;
    }
    m_stage = Stage::Ready;
    for (const auto &[destination, payload] : m_waiting)
        transmit(destination, payload.data(), payload.size());
    m_waiting.clear();
    m_waiting.shrink_to_fit();
}

void AssociateSession::onEvents(uint32_t)
{
    if (ended())
        return;
    for (int i = 0; i < 16; ++i) {
        const ssize_t n = recv(m_udp, datagram, sizeof datagram, 0);
        if (n < 0)
            return;
        socks5::UdpDatagram parsed;
        if (!socks5::parseUdp(datagram, size_t(n), parsed))
            continue; // fragments and non-IPv4 sources cannot be answered as IPv4
        reply({parsed.address, parsed.port}, datagram + parsed.payloadOffset, size_t(n) - parsed.payloadOffset);
    }
}

void AssociateSession::checkTimeouts(uint64_t now)
{
    if (m_stage != Stage::Ready && now - m_started > kHandshakeTimeoutMs)
        end();
    UdpSession::checkTimeouts(now);
}
