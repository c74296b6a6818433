#pragma once
// Answers DNS over UDP and TCP at the configured address: from the cache, or through the
// upstreams, SERVFAIL when they all fail. A UDP answer larger than the asker takes is cut to its
// question with TC set. Malformed queries get no answer.
#include "dns_cache.h"
#include "event_loop.h"
#include "upstreams.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <vector>

class DnsServer
{
public:
    static constexpr size_t kMaxTcpClients = 256;
    static constexpr uint64_t kTcpIdleMs = 10000;

    enum class Result { Ok, NoPermission, Failed };

    DnsServer(helper::EventLoop &loop, Upstreams &upstreams, DnsCache &cache);
    ~DnsServer();

    Result start(const sockaddr_in &address, std::string &error);
    void checkTimeouts(uint64_t now);
    // Deletes TCP clients that ended, between event batches.
    void collect();

private:
    class UdpSocket;
    class Listener;
    class TcpClient;
    using Reply = std::function<void(const std::vector<uint8_t> &answer)>;

    // One query from either transport; over UDP an answer is cut to what the asker takes.
    void handle(const uint8_t *data, size_t size, bool udp, Reply reply);
    void accepted(int fd);

    helper::EventLoop &m_loop;
    Upstreams &m_upstreams;
    DnsCache &m_cache;
    std::unique_ptr<UdpSocket> m_udp;
    std::unique_ptr<Listener> m_listener;
    uint64_t m_nextClient = 1;
    std::map<uint64_t, std::unique_ptr<TcpClient>> m_clients;
    std::vector<std::unique_ptr<TcpClient>> m_ended;
};
