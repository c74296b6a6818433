#include "udp_relay.h"

#include "packets.h"

UdpRelay::UdpRelay(helper::EventLoop &loop, uint16_t socksPort, uint16_t forwarderPort, DirectSource directSource,
                   UdpSession::PacketWriter writer)
    : m_loop(loop),
      m_socksPort(socksPort),
      m_forwarderPort(forwarderPort),
      m_directSource(std::move(directSource)),
      m_writer(std::move(writer))
{
}

void UdpRelay::send(const packets::Packet &packet, const uint8_t *data)
{
    const UdpEndpoint application{packet.source4(), packet.sourcePort};
    const UdpEndpoint destination{packet.destination4(), packet.destinationPort};
    // DNS never goes through the UDP relay: the forwarder answers it, over TCP through the tunnel.
    const bool dns = destination.port == kDnsPort;
    const Key key{application.address, application.port, dns ? destination.address : 0, dns ? destination.port : 0};
    auto found = m_sessions.find(key);
    if (found == m_sessions.end() || found->second->ended()) {
        if (found != m_sessions.end())
            retire(found);
        makeRoom();
        std::unique_ptr<UdpSession> session;
        if (dns)
            session = std::make_unique<DnsSession>(m_loop, application, destination, m_forwarderPort, m_writer);
        else if (const uint32_t source = m_directSource(application, destination))
            session = std::make_unique<DirectSession>(m_loop, application, source, m_writer);
        else
            session = std::make_unique<AssociateSession>(m_loop, application, m_socksPort, m_writer);
        if (!session->start()) {
            m_retired.push_back(std::move(session));
            return;
        }
        found = m_sessions.emplace(key, std::move(session)).first;
    }
    found->second->send(destination, data + packet.payloadOffset, packet.payloadLength);
}

void UdpRelay::makeRoom()
{
    if (m_sessions.size() < kMaxSessions)
        return;
    auto oldest = m_sessions.begin();
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
        if (it->second->lastActivity() < oldest->second->lastActivity())
            oldest = it;
    }
    retire(oldest);
}

void UdpRelay::retire(std::map<Key, std::unique_ptr<UdpSession>>::iterator session)
{
    m_retired.push_back(std::move(session->second));
    m_sessions.erase(session);
}

void UdpRelay::checkTimeouts(uint64_t now)
{
    for (auto &[key, session] : m_sessions)
        session->checkTimeouts(now);
}

void UdpRelay::collect()
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->second->ended())
            it = m_sessions.erase(it);
        else
            ++it;
    }
    m_retired.clear();
}
