#pragma once
// The forwarder's configuration file (shipped as proxy/dnsconfig):
//
//   listen 127.0.0.1:53        where to answer, over UDP and TCP
//   upstream 8.8.8.8:53        one or more servers, tried in this order (over TCP)
//   timeout-ms 2000            how long each upstream may take
//   cache 2048                 answers kept at most (0: none)
//
// '#' starts a comment; blank lines are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include <netinet/in.h>

struct DnsConfig
{
    sockaddr_in listen{};
    std::vector<sockaddr_in> upstreams;
    uint32_t timeoutMs = 2000;
    size_t cacheEntries = 2048;
};

// None with error set to the file and line at fault.
std::optional<DnsConfig> parseDnsConfig(const std::string &text, std::string &error);
std::optional<DnsConfig> loadDnsConfig(const std::string &path, std::string &error);
