#pragma once
#include <string>
#include <utility>
#include <vector>

// The four values sysproxy keeps, as WinINet has them.
struct ProxyState
{
    static constexpr int kDirect = 1, kProxy = 3, kPac = 5;
    static constexpr int kProxyBit = 2, kPacBit = 4, kDetectBit = 8;

    int flag = kDirect;
    std::string server; // "host:port", or "http=host:port;https=host:port"
    std::string bypass; // entries separated by ";"
    std::string pac;
};

// Where the state lives: a desktop's proxy settings or a file of our own.
class ProxyStore
{
public:
    virtual ~ProxyStore() = default;
    virtual ProxyState read() = 0;
    virtual void write(const ProxyState &state) = 0;
    // The bypass list "global" sets when there is none: this store's spelling of local addresses.
    virtual std::string localBypass() const = 0;
};

namespace ProxyText {
// The one desktop mode a flag stands for ("pac", "manual", "detect", "none"); a PAC address is
// tried before a server.
std::string desktopMode(int flag);
// The server line: one address for both protocols, or one entry per protocol.
std::string joinServers(const std::string &http, const std::string &https);
// The HTTP and HTTPS addresses of a server line.
std::pair<std::string, std::string> splitServers(const std::string &line);
// "host:port" split at its last colon; the port is empty without one.
std::pair<std::string, std::string> splitAddress(const std::string &address);
// Bypass entries, split at ";" or ",", trimmed, empty ones left out.
std::vector<std::string> splitBypass(const std::string &line);
std::string join(const std::vector<std::string> &parts, const std::string &separator);
} // namespace ProxyText

// Desktop tools, run directly (no shell) with their output read back.
namespace Programs {
// The executable of that name on PATH, or "".
std::string find(const std::string &name);
// Runs the program and returns what it printed; throws when it cannot run or fails.
std::string run(const std::vector<std::string> &argv);
} // namespace Programs
