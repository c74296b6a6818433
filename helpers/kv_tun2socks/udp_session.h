#pragma once
// The UDP exchanges of one application socket: datagrams through a SOCKS5 UDP ASSOCIATE, or
// DNS queries handed to the local forwarder. Replies come back as IPv4/UDP packets.
#include "event_loop.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct UdpEndpoint
{
    uint32_t address = 0; // network byte order
    uint16_t port = 0;
};

class UdpSession : public helper::Watcher
{
public:
    using PacketWriter = std::function<void(const uint8_t *data, size_t size)>;

    UdpSession(helper::EventLoop &loop, UdpEndpoint application, PacketWriter writer);
    ~UdpSession() override;

    virtual bool start() = 0;
    // A datagram from the application to destination.
    virtual void send(UdpEndpoint destination, const uint8_t *payload, size_t size) = 0;
    virtual uint64_t idleTimeoutMs() const = 0;
    // Ends the session after its idle time.
    virtual void checkTimeouts(uint64_t now);

    bool ended() const { return m_ended; }
    uint64_t lastActivity() const { return m_lastActivity; }

protected:
    // Connected to peer, or, without one, left open to every peer from source (port chosen).
    bool openUdp(UdpEndpoint peer);
    bool openUdpFrom(uint32_t source);
    void reply(UdpEndpoint source, const uint8_t *payload, size_t size);
    void end();
    void touch();

    helper::EventLoop &m_loop;
    UdpEndpoint m_application;
    int m_udp = -1;

private:
    PacketWriter m_writer;
    bool m_ended = false;
    uint64_t m_lastActivity = 0;
};

// Queries to any DNS server, answered by the forwarder at 127.0.0.1:53 in that server's name.
class DnsSession : public UdpSession
{
public:
    DnsSession(helper::EventLoop &loop, UdpEndpoint application, UdpEndpoint server, uint16_t forwarderPort,
               PacketWriter writer);
    bool start() override;
    void send(UdpEndpoint destination, const uint8_t *payload, size_t size) override;
    uint64_t idleTimeoutMs() const override { return 15000; }
    void onEvents(uint32_t events) override;

private:
    UdpEndpoint m_server;
    uint16_t m_forwarderPort;
};

// A listed program's datagrams sent straight to their destinations, from a socket bound to the
// physical address (which the policy rule sends out by the physical link).
class DirectSession : public UdpSession
{
public:
    DirectSession(helper::EventLoop &loop, UdpEndpoint application, uint32_t source, PacketWriter writer);
    bool start() override;
    void send(UdpEndpoint destination, const uint8_t *payload, size_t size) override;
    uint64_t idleTimeoutMs() const override { return 60000; }
    void onEvents(uint32_t events) override;

private:
    uint32_t m_source;
};

// One SOCKS5 UDP ASSOCIATE: a control connection that holds the association, and a UDP socket
// to the relay. Datagrams sent before the association stands wait, a few at most.
class AssociateSession : public UdpSession
{
public:
    AssociateSession(helper::EventLoop &loop, UdpEndpoint application, uint16_t socksPort, PacketWriter writer);
    ~AssociateSession() override;
    bool start() override;
    void send(UdpEndpoint destination, const uint8_t *payload, size_t size) override;
    uint64_t idleTimeoutMs() const override { return 60000; }
    void onEvents(uint32_t events) override;
    void checkTimeouts(uint64_t now) override;

    static constexpr size_t kMaxWaiting = 16;

private:
    class Control : public helper::Watcher
    {
    public:
        explicit Control(AssociateSession &session) : m_session(session) {}
        void onEvents(uint32_t events) override { m_session.onControl(events); }

    private:
        AssociateSession &m_session;
    };
    enum class Stage { Connecting, Greeting, Requesting, Ready };

    void onControl(uint32_t events);
    void associated(UdpEndpoint relay);
    void transmit(UdpEndpoint destination, const uint8_t *payload, size_t size);

    uint16_t m_socksPort;
    int m_control = -1;
    Control m_controlWatcher{*this};
    Stage m_stage = Stage::Connecting;
    uint8_t m_handshake[262];
    size_t m_handshakeSize = 0;
    uint64_t m_started = 0;
    std::vector<std::pair<UdpEndpoint, std::vector<uint8_t>>> m_waiting;
};
