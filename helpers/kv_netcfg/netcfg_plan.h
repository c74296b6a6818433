#pragma once
// kv-netcfg's command line and the iproute2 runs it stands for. Every value from the command
// line is checked before it becomes an argument: dotted IPv4 only, the tunnel device by its one
// name, the physical device by a name that exists, and table numbers and rule priorities fixed
// here, so the capability it holds can change nothing else.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace netcfg {

inline constexpr const char *kIp = "/usr/sbin/ip";
inline constexpr const char *kResolvectl = "/usr/bin/resolvectl";
inline constexpr const char *kDevice = "kivotun";
// Table and rule priority of the physical default route, for sockets bound to the physical
// address (latency measurements and direct relays must not enter the tunnel).
inline constexpr const char *kBypassTable = "87";
// Table and rule priority that send DNS over UDP, to any resolver, into the tunnel.
inline constexpr const char *kDnsTable = "88";

struct Facts
{
    bool ipv6 = true;             // IPv6 is enabled on this machine
    bool resolved = false;        // systemd-resolved runs
    std::function<bool(const std::string &)> interfaceExists;
};

struct Step
{
    std::vector<std::string> argv; // argv[0] is the absolute program path
    // A teardown step, or a clean slate before a set-up: its failure (nothing to delete) is fine.
    bool mayFail = false;
    // Deletions that are repeated until they fail: every copy of one of our rules goes.
    bool repeat = false;
};

bool isIpv4(const std::string &text);
// The prefix length of a contiguous dotted netmask, or -1.
int maskBits(const std::string &mask);
bool isInterfaceName(const std::string &text);

// The steps for "route add|delete <ipv4> <gw>", "tunnel up|down kivotun <addr> <mask> <gw>",
// "dns up|down kivotun" and "bypass up|down <phys-addr> <gw> <dev>"; none for anything else.
std::optional<std::vector<Step>> plan(const std::vector<std::string> &args, const Facts &facts);

} // namespace netcfg
