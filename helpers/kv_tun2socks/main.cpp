// kv-tun2socks for Linux: creates the TUN device the client names and carries what arrives on
// it through the local SOCKS5 server of kv-ss-local (TCP by CONNECT, UDP by UDP ASSOCIATE, DNS
// to kv-dns4warder on 127.0.0.1:53).
//
//   kv-tun2socks -loglevel error|warning|info|debug -device tun://<name> -proxy socks5://127.0.0.1:<port>
//
// Exit status: 2 for any other command line, 77 without permission to create the device,
// 1 when the device cannot be made or goes away, 143 when ended by a signal (the supervisor then
// restarts it). It ends with the process that started it; the device ends with it.
#include "app_filter.h"
#include "command_line.h"
#include "event_loop.h"
#include "helper_process.h"
#include "log.h"
#include "tun_device.h"
#include "tunnel.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <sys/epoll.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// The per-application list handed over by the client: KIVO_APP_FILTER names appFilter.list,
// read once now (the client reconnects after a change), KIVO_DIRECT_SOURCE the physical address.
Tunnel::DirectList directList()
{
    Tunnel::DirectList direct;
    const char *list = std::getenv("KIVO_APP_FILTER");
    const char *source = std::getenv("KIVO_DIRECT_SOURCE");
    in_addr address{};
    if (!list || !source || inet_pton(AF_INET, source, &address) != 1)
        return direct;
    direct.programs = appfilter::load(list);
    direct.source = address.s_addr;
    helper::log(helper::LogLevel::Info, "%zu programs relayed directly from %s", direct.programs.size(), source);
    return direct;
}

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
    helper::setLogTag("kv-tun2socks");
    const auto options = parseTun2SocksArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(stderr, "%s\n", kTun2SocksUsage);
        return helper::kExitUsage;
    }
    helper::setLogLevel(options->level);
    if (!helper::dieWithParent())
        return helper::kExitTerminated;
    const int signals = helper::terminationSignals();

    // Every flow holds a socket: the usual soft limit of 1024 descriptors would end the
    // tunnel's capacity long before its own limit of flows.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }

    // lwIP draws its initial sequence numbers from rand().
    unsigned seed = 0;
    if (getrandom(&seed, sizeof seed, 0) != ssize_t(sizeof seed))
        seed = unsigned(getpid()) ^ unsigned(helper::nowMs());
    std::srand(seed);

    TunDevice device;
    switch (device.open(options->device, int(Tunnel::kMtu))) {
    case TunDevice::Result::Ok:
        break;
    case TunDevice::Result::NoPermission:
        std::fprintf(stderr, "kv-tun2socks: no permission to create TUN device %s\n", options->device.c_str());
        return helper::kExitNoPermission;
    case TunDevice::Result::Failed:
        helper::log(helper::LogLevel::Error, "%s", device.error().c_str());
        return 1;
    }

    helper::EventLoop loop;
    SignalWatcher signalWatcher(loop, signals);
    Tunnel tunnel(loop, device.fd(), options->socksPort, directList());
    if (!loop.ok() || signals < 0 || !loop.watch(signals, EPOLLIN, &signalWatcher) || !tunnel.start()) {
        helper::log(helper::LogLevel::Error, "cannot start the event loop");
        return 1;
    }
    helper::log(helper::LogLevel::Info, "device %s up, SOCKS5 at 127.0.0.1:%u", options->device.c_str(),
                options->socksPort);
    int wait = 0;
    while (loop.running()) {
        loop.runOnce(wait);
        wait = tunnel.service();
    }
    return loop.status();
}
