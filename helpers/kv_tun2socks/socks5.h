#pragma once
// The parts of SOCKS5 (RFC 1928) the tunnel speaks: no authentication, CONNECT and UDP
// ASSOCIATE with IPv4 targets, and the UDP request header.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace socks5 {

constexpr uint8_t kConnect = 1;
constexpr uint8_t kUdpAssociate = 3;

// Greeting offering method 0 only.
std::vector<uint8_t> greeting();
// A request for an IPv4 target (address in network byte order, port in host order).
std::vector<uint8_t> request(uint8_t command, uint32_t address, uint16_t port);

enum class Progress { NeedMore, Done, Failed };

// The server's method choice: two bytes, 05 00.
Progress methodReply(const uint8_t *data, size_t size);

// The reply to a request. On Done, length is its size and the bound address (IPv4 replies
// only, else 0) and port are set; a reply code other than 0 is Failed.
struct Reply
{
    size_t length = 0;
    uint32_t address = 0; // network byte order
    uint16_t port = 0;
};
Progress reply(const uint8_t *data, size_t size, Reply &out);

// The header of a UDP datagram to an IPv4 target, written before its payload.
constexpr size_t kUdpHeaderIpv4 = 10;
void udpHeader(uint8_t *out, uint32_t address, uint16_t port);

// A datagram from the relay: its IPv4 source and where its payload starts. False for FRAG != 0,
// other address types, and short datagrams.
struct UdpDatagram
{
    uint32_t address = 0; // network byte order
    uint16_t port = 0;
    size_t payloadOffset = 0;
};
bool parseUdp(const uint8_t *data, size_t size, UdpDatagram &out);

} // namespace socks5
