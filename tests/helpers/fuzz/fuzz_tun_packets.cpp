// Packets from the TUN device and datagrams from the SOCKS relay are outside input: any bytes
// must parse to nothing or to fields inside the bytes, and the reassembly stays bounded.
#include "packets.h"
#include "reassembly.h"
#include "socks5.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Reassembly reassembly;
    static uint64_t clock = 0;
    if (const auto packet = packets::parse(data, size)) {
        if (packet->length > size || packet->transportOffset > packet->length ||
            packet->payloadOffset + packet->payloadLength > packet->length)
            __builtin_trap();
        if (packet->fragment) {
            if (const auto whole = reassembly.add(*packet, data, clock++))
                (void)packets::parse(whole->data(), whole->size());
        } else {
            (void)packets::tcpReset(*packet);
            (void)packets::icmp6Unreachable(*packet, data);
        }
        if (reassembly.size() > Reassembly::kMaxDatagrams)
            __builtin_trap();
    }
    socks5::Reply reply;
    if (socks5::reply(data, size, reply) == socks5::Progress::Done && reply.length > size)
        __builtin_trap();
    socks5::UdpDatagram datagram;
    if (socks5::parseUdp(data, size, datagram) && datagram.payloadOffset > size)
        __builtin_trap();
    return 0;
}
