// kv-dns4warder for Linux: the DNS server on 127.0.0.1 that the tunnel sends every DNS query
// to. It forwards each query over TCP, so that it travels through the tunnel like any other
// connection, to the configured upstreams in order, and caches the answers.
//
//   kv-dns4warder -f <config>      (the format is described in config.h and proxy/dnsconfig)
//
// Exit status: 2 for another command line or a bad configuration, 77 without permission to
// listen, 1 when it cannot listen otherwise, 143 when ended by a signal (the supervisor then
// restarts it). It ends with the process that started it.
#include "config.h"
#include "dns_cache.h"
#include "dns_server.h"
#include "event_loop.h"
#include "helper_process.h"
#include "log.h"
#include "upstreams.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr int kTickMs = 100; // granularity of the upstream time-outs

class SignalWatcher : public helper::Watcher
{
public:
    SignalWatcher(helper::EventLoop &loop, int fd) : m_loop(loop), m_fd(fd) {}
    void onEvents(uint32_t) override
    {
        signalfd_siginfo info;
        if (read(m_fd, &info, sizeof info) == ssize_t(sizeof info))
            m_loop.quit(helper::kExitTerminated);
    }

private:
    helper::EventLoop &m_loop;
    int m_fd;
};

} // namespace

int main(int argc, char *argv[])
{
    helper::setLogTag("kv-dns4warder");
    if (argc != 3 || std::strcmp(argv[1], "-f") != 0) {
        std::fprintf(stderr, "usage: kv-dns4warder -f <config>\n");
        return helper::kExitUsage;
    }
    std::string error;
    const auto config = loadDnsConfig(argv[2], error);
    if (!config) {
        helper::log(helper::LogLevel::Error, "%s", error.c_str());
        return helper::kExitUsage;
    }
    if (!helper::dieWithParent())
        return helper::kExitTerminated;
    const int signals = helper::terminationSignals();

    helper::EventLoop loop;
    SignalWatcher signalWatcher(loop, signals);
    DnsCache cache(config->cacheEntries);
    Upstreams upstreams(loop, config->upstreams, config->timeoutMs);
    DnsServer server(loop, upstreams, cache);
    char address[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &config->listen.sin_addr, address, sizeof address);
    switch (server.start(config->listen, error)) {
    case DnsServer::Result::Ok:
        break;
    case DnsServer::Result::NoPermission:
        std::fprintf(stderr, "kv-dns4warder: no permission to listen on %s:%u\n", address,
                     ntohs(config->listen.sin_port));
        return helper::kExitNoPermission;
    case DnsServer::Result::Failed:
        helper::log(helper::LogLevel::Error, "cannot listen on %s:%u: %s", address, ntohs(config->listen.sin_port),
                    error.c_str());
        return 1;
    }
    if (!loop.ok() || signals < 0 || !loop.watch(signals, EPOLLIN, &signalWatcher)) {
        helper::log(helper::LogLevel::Error, "cannot start the event loop");
        return 1;
    }
    while (loop.running()) {
        loop.runOnce(kTickMs);
        const uint64_t now = helper::nowMs();
        upstreams.checkTimeouts(now);
        server.checkTimeouts(now);
        upstreams.collect();
        server.collect();
    }
    return loop.status();
}
