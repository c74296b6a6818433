#pragma once
// IPv4/IPv6 headers with TCP or UDP as they arrive on the TUN device, and the few packets
// the helper writes back itself. Everything here is bounds-checked against the bytes read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace packets {

constexpr uint8_t kIcmp = 1;
constexpr uint8_t kTcp = 6;
constexpr uint8_t kUdp = 17;
constexpr uint8_t kIcmp6 = 58;

constexpr uint8_t kFin = 0x01;
constexpr uint8_t kSyn = 0x02;
constexpr uint8_t kRst = 0x04;
constexpr uint8_t kAck = 0x10;

struct Packet
{
    int version = 0;            // 4 or 6
    uint8_t protocol = 0;       // of the transport header (after IPv6 extension headers)
    size_t length = 0;          // of the whole packet as its IP header gives it
    std::array<uint8_t, 16> source{}, destination{}; // IPv4 uses the first four bytes
    bool fragment = false;      // a piece of a fragmented datagram: transport fields unset
    uint16_t identification = 0; // IPv4
    size_t fragmentOffset = 0;   // IPv4, in bytes
    bool moreFragments = false;  // IPv4
    size_t transportOffset = 0;
    uint16_t sourcePort = 0, destinationPort = 0;    // TCP and UDP
    uint8_t tcpFlags = 0;
    uint32_t sequence = 0, acknowledgement = 0;
    uint8_t icmpType = 0;       // ICMP and ICMPv6
    size_t payloadOffset = 0, payloadLength = 0;     // TCP and UDP

    uint32_t source4() const;      // network byte order
    uint32_t destination4() const; // network byte order
};

// None for anything that is not a whole, consistent IPv4 or IPv6 packet.
std::optional<Packet> parse(const uint8_t *data, size_t size);

// An IPv4/UDP packet from source to destination (addresses in network byte order, ports in
// host order) with both checksums; empty when the payload does not fit in one packet.
std::vector<uint8_t> udp4(uint32_t source, uint16_t sourcePort, uint32_t destination, uint16_t destinationPort,
                          const uint8_t *payload, size_t size);

// The packet, when longer than mtu, as IPv4 fragments that each fit (a packet of ours: a
// 20-byte header).
std::vector<std::vector<uint8_t>> fragments4(std::vector<uint8_t> packet, size_t mtu);

// The reset a closed port answers a TCP segment with (RFC 9293 3.10.7.1), IPv4 or IPv6; empty for
// a segment that is itself a reset.
std::vector<uint8_t> tcpReset(const Packet &segment);

// ICMPv6 "administratively prohibited" for an IPv6 packet, quoting as much of it as fits in the
// minimum MTU; empty where RFC 4443 2.4 forbids an error message.
std::vector<uint8_t> icmp6Unreachable(const Packet &packet, const uint8_t *data);

// One's complement sum for checksums, to be folded by checksumFold.
uint32_t checksumAdd(uint32_t sum, const uint8_t *data, size_t size);
uint16_t checksumFold(uint32_t sum);

} // namespace packets
