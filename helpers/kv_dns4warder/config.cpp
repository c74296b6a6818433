#include "config.h"

#include <arpa/inet.h>
#include <fstream>
#include <sstream>

namespace {

std::optional<sockaddr_in> endpoint(const std::string &text)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string port = text.substr(colon + 1);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long number = std::stoul(port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (number == 0 || number > 65535 || inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) != 1)
        return std::nullopt;
    address.sin_port = htons(uint16_t(number));
    return address;
}

std::optional<unsigned long> number(const std::string &text, unsigned long largest)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::stoul(text);
    return value <= largest ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<DnsConfig> parseDnsConfig(const std::string &text, std::string &error)
{
    DnsConfig config;
    bool listens = false;
    std::istringstream lines(text);
    std::string line;
    for (int at = 1; std::getline(lines, line); ++at) {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string key, value, extra;
        if (!(words >> key))
            continue;
        const bool one = bool(words >> value) && !(words >> extra);
        std::optional<sockaddr_in> address;
        std::optional<unsigned long> amount;
        if (one && key == "listen" && (address = endpoint(value))) {
            config.listen = *address;
            listens = true;
        } else if (one && key == "upstream" && (address = endpoint(value))) {
            config.upstreams.push_back(*address);
        } else if (one && key == "timeout-ms" && (amount = number(value, 60000)) && *amount > 0) {
            config.timeoutMs = uint32_t(*amount);
        } else if (one && key == "cache" && (amount = number(value, 1000000))) {
            config.cacheEntries = size_t(*amount);
        } else {
            error = "line " + std::to_string(at) + ": not understood: " + line;
            return std::nullopt;
        }
    }
    if (!listens || config.upstreams.empty()) {
        error = "needs a listen line and at least one upstream line";
        return std::nullopt;
    }
    return config;
}

std::optional<DnsConfig> loadDnsConfig(const std::string &path, std::string &error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    auto config = parseDnsConfig(text.str(), error);
    if (!config)
        error = path + ": " + error;
    return config;
}
