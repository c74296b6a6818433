#pragma once
#include "log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The one command line the client gives:
//   -loglevel error|warning|info|debug -device tun://<name> -proxy socks5://127.0.0.1:<port>
struct Tun2SocksOptions
{
    helper::LogLevel level = helper::LogLevel::Error;
    std::string device;
    uint16_t socksPort = 0;
};

extern const char *const kTun2SocksUsage;

// None for anything but that command line, in that order.
std::optional<Tun2SocksOptions> parseTun2SocksArguments(const std::vector<std::string> &arguments);
