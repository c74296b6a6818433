#include "socks5.h"

#include <cstring>

namespace socks5 {

namespace {

constexpr uint8_t kVersion = 5;
constexpr uint8_t kIpv4 = 1;
constexpr uint8_t kDomain = 3;
constexpr uint8_t kIpv6 = 4;

} // namespace

std::vector<uint8_t> greeting()
{
    return {kVersion, 1, 0};
}

std::vector<uint8_t> request(uint8_t command, uint32_t address, uint16_t port)
{
    std::vector<uint8_t> out{kVersion, command, 0, kIpv4, 0, 0, 0, 0, uint8_t(port >> 8), uint8_t(port)};
    std::memcpy(out.data() + 4, &address, 4);
    return out;
}

Progress methodReply(const uint8_t *data, size_t size)
{
    if (size < 2)
        return Progress::NeedMore;
    return data[0] == kVersion && data[1] == 0 ? Progress::Done : Progress::Failed;
}

Progress reply(const uint8_t *data, size_t size, Reply &out)
{
    if (size < 5)
        return Progress::NeedMore;
    if (data[0] != kVersion || data[1] != 0 || data[2] != 0)
        return Progress::Failed;
    size_t addressLength = 0;
    switch (data[3]) {
    case kIpv4:
        addressLength = 4;
        break;
    case kIpv6:
        addressLength = 16;
        break;
    case kDomain:
        addressLength = 1 + size_t(data[4]);
        break;
    default:
        return Progress::Failed;
    }
    const size_t length = 4 + addressLength + 2;
    if (size < length)
        return Progress::NeedMore;
    out.length = length;
    out.address = 0;
    if (data[3] == kIpv4)
        std::memcpy(&out.address, data + 4, 4);
    out.port = uint16_t(data[length - 2] << 8 | data[length - 1]);
    return Progress::Done;
}

void udpHeader(uint8_t *out, uint32_t address, uint16_t port)
{
    out[0] = 0;
    out[1] = 0;
    out[2] = 0; // FRAG: whole datagrams only
    out[3] = kIpv4;
    std::memcpy(out + 4, &address, 4);
    out[8] = uint8_t(port >> 8);
    out[9] = uint8_t(port);
}

bool parseUdp(const uint8_t *data, size_t size, UdpDatagram &out)
{
    if (size < kUdpHeaderIpv4 || data[2] != 0 || data[3] != kIpv4)
        return false;
    std::memcpy(&out.address, data + 4, 4);
    out.port = uint16_t(data[8] << 8 | data[9]);
    out.payloadOffset = kUdpHeaderIpv4;
    return true;
}

} // namespace socks5
