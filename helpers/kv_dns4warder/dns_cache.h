#pragma once
// Answers kept by (name, type, class) for their TTL, at most an hour, at most `capacity` of
// them (the least recently used goes first). Served copies carry TTLs lowered by their age.
#include "dns_message.h"

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class DnsCache
{
public:
    static constexpr uint32_t kLongestSeconds = 3600;

    explicit DnsCache(size_t capacity) : m_capacity(capacity) {}

    // Keeps answer when it says how long it may be kept.
    void put(const dns::Answer &parsed, const std::vector<uint8_t> &answer, uint64_t nowMs);
    // A copy to serve (its id still the upstream's), or none when absent or expired.
    std::optional<std::vector<uint8_t>> get(const std::string &key, uint64_t nowMs);
    size_t size() const { return m_entries.size(); }

private:
    struct Entry
    {
        std::string key;
        std::vector<uint8_t> answer;
        uint64_t storedMs = 0;
        uint64_t expiresMs = 0;
    };

    size_t m_capacity;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_index;
};
