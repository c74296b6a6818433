#include "reassembly.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kLargestDatagram = 65535;

bool complete(std::vector<std::pair<size_t, size_t>> pieces, size_t total)
{
    std::sort(pieces.begin(), pieces.end());
    size_t covered = 0;
    for (const auto &[start, end] : pieces) {
        if (start > covered)
            return false;
        covered = std::max(covered, end);
    }
    return covered >= total;
}

} // namespace

std::optional<std::vector<uint8_t>> Reassembly::add(const packets::Packet &fragment, const uint8_t *data, uint64_t now)
{
    if (fragment.version != 4)
        return std::nullopt;
    const size_t headerLength = fragment.transportOffset;
    const size_t length = fragment.length - headerLength;
    const size_t end = fragment.fragmentOffset + length;
    if (end + headerLength > kLargestDatagram || (fragment.moreFragments && length % 8 != 0))
        return std::nullopt;
    const Key key{fragment.source4(), fragment.destination4(), fragment.identification, fragment.protocol};
    auto found = m_datagrams.find(key);
    if (found == m_datagrams.end()) {
        if (m_datagrams.size() >= kMaxDatagrams)
            return std::nullopt;
        found = m_datagrams.emplace(key, Datagram()).first;
        found->second.started = now;
    }
    Datagram &datagram = found->second;
    if (fragment.fragmentOffset == 0)
        datagram.header.assign(data, data + headerLength);
    if (!fragment.moreFragments)
        datagram.total = end;
    if (datagram.payload.size() < end)
        datagram.payload.resize(end);
    std::memcpy(datagram.payload.data() + fragment.fragmentOffset, data + headerLength, length);
    datagram.pieces.emplace_back(fragment.fragmentOffset, end);
    if (datagram.total == 0 || datagram.header.empty() || datagram.payload.size() > datagram.total ||
        !complete(datagram.pieces, datagram.total)) {
        if (datagram.total != 0 && datagram.payload.size() > datagram.total)
            m_datagrams.erase(found); // a piece beyond the end: not a datagram
        return std::nullopt;
    }
    const size_t headerSize = datagram.header.size();
    std::vector<uint8_t> whole = std::move(datagram.header);
    whole.insert(whole.end(), datagram.payload.begin(), datagram.payload.end());
    m_datagrams.erase(found);
    whole[2] = uint8_t(whole.size() >> 8);
    whole[3] = uint8_t(whole.size());
    whole[6] = 0;
    whole[7] = 0;
    whole[10] = 0;
    whole[11] = 0;
    const uint16_t checksum = packets::checksumFold(packets::checksumAdd(0, whole.data(), headerSize));
    whole[10] = uint8_t(checksum >> 8);
    whole[11] = uint8_t(checksum);
    return whole;
}

void Reassembly::expire(uint64_t now)
{
    std::erase_if(m_datagrams, [now](const auto &entry) { return now - entry.second.started > kTimeoutMs; });
}
