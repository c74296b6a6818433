#include "command_line.h"

#include <net/if.h>

const char *const kTun2SocksUsage =
    "usage: kv-tun2socks -loglevel error|warning|info|debug -device tun://<name> -proxy socks5://127.0.0.1:<port>";

namespace {

std::optional<helper::LogLevel> level(const std::string &text)
{
    if (text == "error")
        return helper::LogLevel::Error;
    if (text == "warning")
        return helper::LogLevel::Warning;
    if (text == "info")
        return helper::LogLevel::Info;
    if (text == "debug")
        return helper::LogLevel::Debug;
    return std::nullopt;
}

bool validDeviceName(const std::string &name)
{
    if (name.empty() || name.size() >= IFNAMSIZ || name == "." || name == "..")
        return false;
    for (unsigned char c : name) {
        if (c <= ' ' || c >= 0x7f || c == '/' || c == ':' || c == '%')
            return false;
    }
    return true;
}

std::optional<uint16_t> port(const std::string &text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long value = std::stoul(text);
    if (value == 0 || value > 65535)
        return std::nullopt;
    return uint16_t(value);
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::optional<Tun2SocksOptions> parseTun2SocksArguments(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 6 || arguments[0] != "-loglevel" || arguments[2] != "-device" ||
        arguments[4] != "-proxy")
        return std::nullopt;
    Tun2SocksOptions options;
    const auto chosen = level(arguments[1]);
    const std::string tunPrefix = "tun://";
    const std::string proxyPrefix = "socks5://127.0.0.1:";
    if (!chosen || !startsWith(arguments[3], tunPrefix) || !startsWith(arguments[5], proxyPrefix))
        return std::nullopt;
    options.level = *chosen;
    options.device = arguments[3].substr(tunPrefix.size());
    const auto socksPort = port(arguments[5].substr(proxyPrefix.size()));
    if (!validDeviceName(options.device) || !socksPort)
        return std::nullopt;
    options.socksPort = *socksPort;
    return options;
}
