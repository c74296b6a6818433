#pragma once
// The upstream servers, asked over TCP (RFC 7766): one kept-open connection to each, queries
// pipelined on it under ids of our own, each upstream tried in order until one answers within
// the time-out. An answer that does not parse or match its question is dropped.
#include "dns_message.h"
#include "event_loop.h"

#include <functional>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

class Upstreams
{
public:
    // The answer with the asker's id restored, or none when every upstream failed.
    using Done = std::function<void(std::optional<std::vector<uint8_t>> answer)>;
    static constexpr size_t kMaxPending = 4096;
    static constexpr uint64_t kIdleCloseMs = 20000;

    Upstreams(helper::EventLoop &loop, std::vector<sockaddr_in> servers, uint32_t timeoutMs);
    ~Upstreams();

    void resolve(const uint8_t *query, size_t size, const dns::Question &question, Done done);
    void checkTimeouts(uint64_t now);
    // Deletes connections that ended, between event batches.
    void collect();

private:
    class Connection;
    struct Pending
    {
        std::vector<uint8_t> query; // with our id
        dns::Question question;
        uint16_t askerId = 0;
        Done done;
        size_t server = 0;
        uint64_t deadline = 0;
        bool retried = false;
    };

    void dispatch(uint16_t id);
    void advance(uint16_t id);
    void answered(size_t server, std::vector<uint8_t> message);
    void lost(size_t server, const std::set<uint16_t> &ids, bool wasAnswering);

    helper::EventLoop &m_loop;
    std::vector<sockaddr_in> m_servers;
    uint32_t m_timeoutMs;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<std::unique_ptr<Connection>> m_closed;
    std::unordered_map<uint16_t, Pending> m_pending;
    std::mt19937 m_random;
};
