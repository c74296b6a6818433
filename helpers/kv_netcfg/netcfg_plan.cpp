#include "netcfg_plan.h"

#include <cstdint>

namespace netcfg {

namespace {

bool parseIpv4(const std::string &text, uint32_t &value)
{
    value = 0;
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        size_t digits = 0;
        unsigned part = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
            part = part * 10 + unsigned(text[at] - '0');
            ++at;
            ++digits;
        }
        // No leading zeros: "010" would be octal to some readers.
        if (digits == 0 || part > 255 || (digits > 1 && text[at - digits] == '0'))
            return false;
        value = (value << 8) | part;
        ++parts;
        if (parts < 4) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
    }
    return at == text.size();
}

std::vector<std::string> ip(std::initializer_list<std::string> args)
{
    std::vector<std::string> argv{kIp};
    argv.insert(argv.end(), args);
    return argv;
}

Step must(std::vector<std::string> argv) { return {std::move(argv), false, false}; }
Step may(std::vector<std::string> argv) { return {std::move(argv), true, false}; }
Step all(std::vector<std::string> argv) { return {std::move(argv), true, true}; }

std::optional<bool> upOrDown(const std::string &word)
{
    if (word == "up")
        return true;
    if (word == "down")
        return false;
    return std::nullopt;
}

std::vector<Step> route(bool add, const std::string &destination, const std::string &gateway)
{
    const std::string host = destination + "/32";
    if (add)
        return {must(ip({"-4", "route", "add", host, "via", gateway}))};
    return {must(ip({"-4", "route", "delete", host, "via", gateway}))};
}

// Two halves of the address space beat any default route, whatever its metric.
std::vector<Step> tunnel(bool up, const std::string &address, int bits, const std::string &gateway, const Facts &facts)
{
    static const char *const halves4[] = {"0.0.0.0/1", "128.0.0.0/1"};
    static const char *const halves6[] = {"::/1", "8000::/1"};
    std::vector<Step> steps;
    if (up) {
        steps.push_back(must(ip({"-4", "addr", "replace", address + "/" + std::to_string(bits), "dev", kDevice})));
        steps.push_back(must(ip({"link", "set", kDevice, "up"})));
        for (const char *half : halves4)
            steps.push_back(must(ip({"-4", "route", "replace", half, "via", gateway, "dev", kDevice})));
        // IPv6 goes into the tunnel too (which carries none of it), so nothing leaks around it.
        if (facts.ipv6)
            for (const char *half : halves6)
                steps.push_back(must(ip({"-6", "route", "replace", half, "dev", kDevice})));
        return steps;
    }
    for (const char *half : halves4)
        steps.push_back(may(ip({"-4", "route", "delete", half, "via", gateway, "dev", kDevice})));
    if (facts.ipv6)
        for (const char *half : halves6)
            steps.push_back(may(ip({"-6", "route", "delete", half, "dev", kDevice})));
    return steps;
}

std::vector<Step> dnsDown(const Facts &facts)
{
    std::vector<Step> steps{all(ip({"-4", "rule", "delete", "priority", kDnsTable})),
                            may(ip({"-4", "route", "flush", "table", kDnsTable}))};
    if (facts.resolved)
        steps.push_back(may({kResolvectl, "revert", kDevice}));
    return steps;
}

std::vector<Step> dns(bool up, const Facts &facts)
{
    std::vector<Step> steps = dnsDown(facts);
    if (!up)
        return steps;
    steps.push_back(must(ip({"-4", "route", "replace", "default", "dev", kDevice, "table", kDnsTable})));
    steps.push_back(must(ip({"-4", "rule", "add", "priority", kDnsTable, "ipproto", "udp", "dport", "53", "lookup",
                             kDnsTable})));
    // systemd-resolved binds its sockets to the physical link, past the rule: tell it itself.
    if (facts.resolved) {
        steps.push_back(must({kResolvectl, "dns", kDevice, "10.1.87.1"}));
        steps.push_back(must({kResolvectl, "domain", kDevice, "~."}));
        steps.push_back(must({kResolvectl, "default-route", kDevice, "yes"}));
    }
    return steps;
}

std::vector<Step> bypass(bool up, const std::string &address, const std::string &gateway, const std::string &device)
{
    std::vector<Step> steps{all(ip({"-4", "rule", "delete", "priority", kBypassTable})),
                            may(ip({"-4", "route", "flush", "table", kBypassTable}))};
    if (!up)
        return steps;
    steps.push_back(must(ip({"-4", "route", "replace", "default", "via", gateway, "dev", device, "table", kBypassTable})));
    steps.push_back(must(ip({"-4", "rule", "add", "priority", kBypassTable, "from", address, "lookup", kBypassTable})));
    return steps;
}

} // namespace

bool isIpv4(const std::string &text)
{
    uint32_t value = 0;
    return parseIpv4(text, value);
}

int maskBits(const std::string &mask)
{
    uint32_t value = 0;
    if (!parseIpv4(mask, value))
        return -1;
    int bits = 0;
    while (bits < 32 && (value & (0x80000000u >> bits)))
        ++bits;
    const uint32_t expected = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
    return value == expected ? bits : -1;
}

bool isInterfaceName(const std::string &text)
{
    if (text.empty() || text.size() > 15 || text[0] == '-' || text == "." || text == "..")
        return false;
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<std::vector<Step>> plan(const std::vector<std::string> &args, const Facts &facts)
{
    if (args.size() < 2)
        return std::nullopt;
    const std::optional<bool> up = upOrDown(args[1]);
    const std::string &job = args[0];
    if (job == "route" && args.size() == 4 && (args[1] == "add" || args[1] == "delete") && isIpv4(args[2]) &&
        isIpv4(args[3]))
        return route(args[1] == "add", args[2], args[3]);
    if (!up)
        return std::nullopt;
    if (job == "tunnel" && args.size() == 6 && args[2] == kDevice && isIpv4(args[3]) && isIpv4(args[5])) {
        const int bits = maskBits(args[4]);
        if (bits <= 0)
            return std::nullopt;
        return tunnel(*up, args[3], bits, args[5], facts);
    }
    if (job == "dns" && args.size() == 3 && args[2] == kDevice)
        return dns(*up, facts);
    // Taking down may find the physical device gone already (unplugged); putting up may not.
    if (job == "bypass" && args.size() == 5 && isIpv4(args[2]) && isIpv4(args[3]) && isInterfaceName(args[4]) &&
        args[4] != kDevice && (!*up || (facts.interfaceExists && facts.interfaceExists(args[4]))))
        return bypass(*up, args[2], args[3], args[4]);
    return std::nullopt;
}

} // namespace netcfg
