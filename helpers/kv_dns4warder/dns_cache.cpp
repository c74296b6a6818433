#include "dns_cache.h"

#include <algorithm>

void DnsCache::put(const dns::Answer &parsed, const std::vector<uint8_t> &answer, uint64_t nowMs)
{
    if (!parsed.cacheSeconds || m_capacity == 0)
        return;
    const uint64_t seconds = std::min(*parsed.cacheSeconds, kLongestSeconds);
    const std::string key = parsed.question.key();
    if (const auto found = m_index.find(key); found != m_index.end()) {
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    m_entries.push_front({key, answer, nowMs, nowMs + seconds * 1000});
    m_index[key] = m_entries.begin();
    while (m_entries.size() > m_capacity) {
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
}

std::optional<std::vector<uint8_t>> DnsCache::get(const std::string &key, uint64_t nowMs)
{
    const auto found = m_index.find(key);
    if (found == m_index.end())
        return std::nullopt;
    const auto entry = found->second;
    if (nowMs >= entry->expiresMs) {
        m_entries.erase(entry);
        m_index.erase(found);
        return std::nullopt;
    }
    m_entries.splice(m_entries.begin(), m_entries, entry);
    std::vector<uint8_t> copy = entry->answer;
    dns::ageTtls(copy, uint32_t((nowMs - entry->storedMs) / 1000));
    return copy;
}
