#include "packets.h"

#include <algorithm>
#include <cstring>

namespace packets {

namespace {

constexpr size_t kIp4Header = 20;
constexpr size_t kIp6Header = 40;
constexpr size_t kUdpHeader = 8;
constexpr size_t kTcpHeader = 20;
constexpr size_t kIpv6MinimumMtu = 1280;
constexpr int kMaxExtensionHeaders = 8;

uint16_t get16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

uint32_t get32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

bool transport(Packet &packet, const uint8_t *data)
{
    const uint8_t *t = data + packet.transportOffset;
    const size_t available = packet.length - packet.transportOffset;
    switch (packet.protocol) {
    case kTcp: {
        if (available < kTcpHeader)
            return false;
        const size_t headerLength = size_t(t[12] >> 4) * 4;
        if (headerLength < kTcpHeader || headerLength > available)
            return false;
        packet.sourcePort = get16(t);
        packet.destinationPort = get16(t + 2);
        packet.sequence = get32(t + 4);
        packet.acknowledgement = get32(t + 8);
        packet.tcpFlags = t[13];
        packet.payloadOffset = packet.transportOffset + headerLength;
        packet.payloadLength = available - headerLength;
        return true;
    }
    case kUdp: {
        if (available < kUdpHeader)
            return false;
        const size_t udpLength = get16(t + 4);
        if (udpLength < kUdpHeader || udpLength > available)
            return false;
        packet.sourcePort = get16(t);
        packet.destinationPort = get16(t + 2);
        packet.payloadOffset = packet.transportOffset + kUdpHeader;
        packet.payloadLength = udpLength - kUdpHeader;
        return true;
    }
    case kIcmp:
    case kIcmp6:
        if (available < 4)
            return false;
        packet.icmpType = t[0];
        return true;
    default:
        return true;
    }
}

std::optional<Packet> parse4(const uint8_t *data, size_t size)
{
    if (size < kIp4Header)
        return std::nullopt;
    const size_t headerLength = size_t(data[0] & 0x0f) * 4;
    const size_t total = get16(data + 2);
    if (headerLength < kIp4Header || total < headerLength || total > size)
        return std::nullopt;
    Packet packet;
    packet.version = 4;
    packet.length = total;
    packet.protocol = data[9];
    std::memcpy(packet.source.data(), data + 12, 4);
    std::memcpy(packet.destination.data(), data + 16, 4);
    const uint16_t fragmentField = get16(data + 6);
    packet.identification = get16(data + 4);
    packet.moreFragments = (fragmentField & 0x2000) != 0;
    packet.fragmentOffset = size_t(fragmentField & 0x1fff) * 8;
    packet.fragment = packet.moreFragments || packet.fragmentOffset != 0;
    packet.transportOffset = headerLength;
    if (!packet.fragment && !transport(packet, data))
        return std::nullopt;
    return packet;
}

std::optional<Packet> parse6(const uint8_t *data, size_t size)
{
    if (size < kIp6Header)
        return std::nullopt;
    const size_t total = kIp6Header + get16(data + 4);
    if (total > size)
        return std::nullopt;
    Packet packet;
    packet.version = 6;
    packet.length = total;
    std::memcpy(packet.source.data(), data + 8, 16);
    std::memcpy(packet.destination.data(), data + 24, 16);
    uint8_t next = data[6];
    size_t offset = kIp6Header;
    for (int i = 0; i < kMaxExtensionHeaders; ++i) {
        if (next == 44) { // fragment header
            packet.fragment = true;
            break;
        }
        if (next != 0 && next != 43 && next != 60)
            break;
        if (offset + 8 > total)
            return std::nullopt;
        const size_t extensionLength = (size_t(data[offset + 1]) + 1) * 8;
        if (offset + extensionLength > total)
            return std::nullopt;
        next = data[offset];
        offset += extensionLength;
    }
    if (!packet.fragment && (next == 0 || next == 43 || next == 60))
        return std::nullopt; // more extension headers than anything sends
    packet.protocol = next;
    packet.transportOffset = offset;
    if (!packet.fragment && !transport(packet, data))
        return std::nullopt;
    return packet;
}

uint32_t pseudoHeader(const Packet &packet, const std::array<uint8_t, 16> &source,
                      const std::array<uint8_t, 16> &destination, uint8_t protocol, size_t length)
{
    const size_t addressSize = packet.version == 4 ? 4 : 16;
    uint32_t sum = checksumAdd(0, source.data(), addressSize);
    sum = checksumAdd(sum, destination.data(), addressSize);
    return sum + protocol + uint32_t(length >> 16) + uint32_t(length & 0xffff);
}

void ip4Header(uint8_t *p, size_t total, uint8_t protocol, const uint8_t *source, const uint8_t *destination)
{
    std::memset(p, 0, kIp4Header);
    p[0] = 0x45;
    put16(p + 2, uint16_t(total));
    static uint16_t identification = 0;
    put16(p + 4, ++identification);
    p[8] = 64;
    p[9] = protocol;
    std::memcpy(p + 12, source, 4);
    std::memcpy(p + 16, destination, 4);
    put16(p + 10, checksumFold(checksumAdd(0, p, kIp4Header)));
}

void ip6Header(uint8_t *p, size_t payload, uint8_t protocol, const uint8_t *source, const uint8_t *destination)
{
    std::memset(p, 0, kIp6Header);
    p[0] = 0x60;
    put16(p + 4, uint16_t(payload));
    p[6] = protocol;
    p[7] = 64;
    std::memcpy(p + 8, source, 16);
    std::memcpy(p + 24, destination, 16);
}

bool multicast6(const std::array<uint8_t, 16> &address)
{
    return address[0] == 0xff;
}

bool unspecified6(const std::array<uint8_t, 16> &address)
{
    for (uint8_t b : address) {
        if (b != 0)
            return false;
    }
    return true;
}

} // namespace

uint32_t Packet::source4() const
{
    uint32_t value;
    std::memcpy(&value, source.data(), 4);
    return value;
}

uint32_t Packet::destination4() const
{
    uint32_t value;
    std::memcpy(&value, destination.data(), 4);
    return value;
}

uint32_t checksumAdd(uint32_t sum, const uint8_t *data, size_t size)
{
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (size & 1)
        sum += uint32_t(data[size - 1] << 8);
    return sum;
}

uint16_t checksumFold(uint32_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

std::optional<Packet> parse(const uint8_t *data, size_t size)
{
    if (size < 1)
        return std::nullopt;
    switch (data[0] >> 4) {
    case 4:
        return parse4(data, size);
    case 6:
        return parse6(data, size);
    default:
        return std::nullopt;
    }
}

std::vector<uint8_t> udp4(uint32_t source, uint16_t sourcePort, uint32_t destination, uint16_t destinationPort,
                          const uint8_t *payload, size_t size)
{
    const size_t total = kIp4Header + kUdpHeader + size;
    if (total > 0xffff)
        return {};
    std::vector<uint8_t> out(total);
    uint8_t *ip = out.data();
    ip4Header(ip, total, kUdp, reinterpret_cast<const uint8_t *>(&source),
              reinterpret_cast<const uint8_t *>(&destination));
    uint8_t *udp = ip + kIp4Header;
    put16(udp, sourcePort);
    put16(udp + 2, destinationPort);
    put16(udp + 4, uint16_t(kUdpHeader + size));
    std::memcpy(udp + kUdpHeader, payload, size);
    Packet header;
    header.version = 4;
    std::memcpy(header.source.data(), &source, 4);
    std::memcpy(header.destination.data(), &destination, 4);
    uint32_t sum = pseudoHeader(header, header.source, header.destination, kUdp, kUdpHeader + size);
    uint16_t checksum = checksumFold(checksumAdd(sum, udp, kUdpHeader + size));
    put16(udp + 6, checksum == 0 ? 0xffff : checksum);
    return out;
}

std::vector<std::vector<uint8_t>> fragments4(std::vector<uint8_t> packet, size_t mtu)
{
    std::vector<std::vector<uint8_t>> out;
    if (packet.size() <= mtu) {
        out.push_back(std::move(packet));
        return out;
    }
    const size_t step = (mtu - kIp4Header) & ~size_t(7);
    for (size_t offset = 0; kIp4Header + offset < packet.size(); offset += step) {
        const size_t length = std::min(step, packet.size() - kIp4Header - offset);
        std::vector<uint8_t> piece(kIp4Header + length);
        std::memcpy(piece.data(), packet.data(), kIp4Header);
        std::memcpy(piece.data() + kIp4Header, packet.data() + kIp4Header + offset, length);
        put16(piece.data() + 2, uint16_t(piece.size()));
        const bool more = kIp4Header + offset + length < packet.size();
        put16(piece.data() + 6, uint16_t((more ? 0x2000 : 0) | (offset / 8)));
        put16(piece.data() + 10, 0);
        put16(piece.data() + 10, checksumFold(checksumAdd(0, piece.data(), kIp4Header)));
        out.push_back(std::move(piece));
    }
    return out;
}

std::vector<uint8_t> tcpReset(const Packet &segment)
{
    if (segment.protocol != kTcp || segment.fragment || (segment.tcpFlags & kRst))
        return {};
    const size_t ipHeader = segment.version == 4 ? kIp4Header : kIp6Header;
    std::vector<uint8_t> out(ipHeader + kTcpHeader);
    uint8_t *tcp = out.data() + ipHeader;
    put16(tcp, segment.destinationPort);
    put16(tcp + 2, segment.sourcePort);
    if (segment.tcpFlags & kAck) {
        put32(tcp + 4, segment.acknowledgement);
        tcp[13] = kRst;
    } else {
        const uint32_t length = uint32_t(segment.payloadLength) + ((segment.tcpFlags & kSyn) ? 1 : 0) +
                                ((segment.tcpFlags & kFin) ? 1 : 0);
        put32(tcp + 8, segment.sequence + length);
        tcp[13] = kRst | kAck;
    }
    tcp[12] = 5 << 4;
    const uint32_t sum = pseudoHeader(segment, segment.destination, segment.source, kTcp, kTcpHeader);
    put16(tcp + 16, checksumFold(checksumAdd(sum, tcp, kTcpHeader)));
    if (segment.version == 4)
        ip4Header(out.data(), out.size(), kTcp, segment.destination.data(), segment.source.data());
    else
        ip6Header(out.data(), kTcpHeader, kTcp, segment.destination.data(), segment.source.data());
    return out;
}

std::vector<uint8_t> icmp6Unreachable(const Packet &packet, const uint8_t *data)
{
    if (packet.version != 6 || multicast6(packet.destination) || multicast6(packet.source) ||
        unspecified6(packet.source))
        return {};
    // Never an error about an error (types below 128), nor about a fragment we cannot classify.
    if (packet.fragment || (packet.protocol == kIcmp6 && packet.icmpType < 128))
        return {};
    const size_t quoted = std::min(packet.length, kIpv6MinimumMtu - kIp6Header - 8);
    std::vector<uint8_t> out(kIp6Header + 8 + quoted);
    uint8_t *icmp = out.data() + kIp6Header;
    icmp[0] = 1; // destination unreachable
    icmp[1] = 1; // administratively prohibited: a hard error, reported to UDP sockets at once
    std::memcpy(icmp + 8, data, quoted);
    const uint32_t sum = pseudoHeader(packet, packet.destination, packet.source, kIcmp6, 8 + quoted);
    put16(icmp + 2, checksumFold(checksumAdd(sum, icmp, 8 + quoted)));
    ip6Header(out.data(), 8 + quoted, kIcmp6, packet.destination.data(), packet.source.data());
    return out;
}

} // namespace packets
