#pragma once
// Puts IPv4 datagrams that arrive in fragments back together (UDP larger than the device's MTU
// is sent that way), with bounds: at most kMaxDatagrams at a time, each whole within kTimeoutMs.
#include "packets.h"

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

class Reassembly
{
public:
    static constexpr size_t kMaxDatagrams = 64;
    static constexpr uint64_t kTimeoutMs = 5000;

    // The whole datagram as one packet once its last missing fragment arrives.
    std::optional<std::vector<uint8_t>> add(const packets::Packet &fragment, const uint8_t *data, uint64_t now);
    void expire(uint64_t now);
    size_t size() const { return m_datagrams.size(); }

private:
    struct Datagram
    {
        std::vector<uint8_t> header;  // of the first fragment
        std::vector<uint8_t> payload; // by offset
        std::vector<std::pair<size_t, size_t>> pieces;
        size_t total = 0;             // known from the last fragment
        uint64_t started = 0;
    };
    using Key = std::tuple<uint32_t, uint32_t, uint16_t, uint8_t>;
    std::map<Key, Datagram> m_datagrams;
};
