// The added time kv-tun2socks spends finding the program of a new TCP flow, with 500 idle
// processes holding sockets beside it: flows opened by one busy program (the usual burst), and
// flows each from a program that never opened one before. Loopback only.
//
//   unshare -n sh -c 'ip link set lo up; build/bench/bench_owner_lookup [flows]'
#include "socket_owner.h"

#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kIdleProcesses = 500;
constexpr int kSocketsEach = 4;

std::vector<pid_t> startIdle()
{
    std::vector<pid_t> children;
    for (int i = 0; i < kIdleProcesses; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            for (int s = 0; s < kSocketsEach; ++s)
                socket(AF_INET, s % 2 ? SOCK_STREAM : SOCK_DGRAM, 0);
            pause();
            _exit(0);
        }
        children.push_back(child);
    }
    return children;
}

struct Endpoints
{
    sockaddr_in local{};
    sockaddr_in remote{};
};

Endpoints endpointsOf(int fd)
{
    Endpoints e;
    socklen_t length = sizeof e.local;
    getsockname(fd, reinterpret_cast<sockaddr *>(&e.local), &length);
    length = sizeof e.remote;
    getpeername(fd, reinterpret_cast<sockaddr *>(&e.remote), &length);
    return e;
}

double lookupMs(SocketOwners &owners, const Endpoints &e, bool &found)
{
    QElapsedTimer timer;
    timer.start();
    found = !owners.owner(SocketOwners::Protocol::Tcp, e.local.sin_addr.s_addr, ntohs(e.local.sin_port),
                          e.remote.sin_addr.s_addr, ntohs(e.remote.sin_port))
                 .empty();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    const int flows = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    const std::vector<pid_t> idle = startIdle();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(listener, 1024);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);

    SocketOwners owners;
    std::vector<double> burst;
    int unknown = 0;
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < flows; ++i) {
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address);
        const int accepted = accept(listener, nullptr, nullptr);
        bool found = false;
        burst.push_back(lookupMs(owners, endpointsOf(client), found));
        unknown += found ? 0 : 1;
        close(accepted);
        close(client);
    }
    const double burstSeconds = double(wall.nsecsElapsed()) / 1e9;
    const uint64_t burstHits = owners.cacheHits();
    const uint64_t burstMisses = owners.cacheMisses();

    // Each flow from a program new to the cache: a child that connects and waits.
    std::vector<double> fresh;
    const int freshFlows = std::max(10, flows / 20);
    for (int i = 0; i < freshFlows; ++i) {
        int ready[2];
        if (pipe(ready) != 0)
            break;
        const pid_t child = fork();
        if (child == 0) {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            const Endpoints e = endpointsOf(fd);
            (void)!write(ready[1], &e, sizeof e);
            pause();
            _exit(0);
        }
        Endpoints e;
        (void)!read(ready[0], &e, sizeof e);
        const int accepted = accept(listener, nullptr, nullptr);
        bool found = false;
        fresh.push_back(lookupMs(owners, e, found));
        unknown += found ? 0 : 1;
        close(accepted);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(ready[0]);
        close(ready[1]);
    }
    for (const pid_t child : idle)
        kill(child, SIGKILL);
    for (const pid_t child : idle)
        waitpid(child, nullptr, 0);

    std::printf("owner look-up, %d idle processes with %d sockets each, ms\n", kIdleProcesses, kSocketsEach);
    std::printf("  burst of %d flows from one program: median %.3f  (target < 1)\n", flows, median(burst));
    std::printf("    flows per second, with connect and accept      %.0f  (target >= 1000)\n", flows / burstSeconds);
    std::printf("    cache hit rate                                 %.1f%%\n",
                100.0 * double(burstHits) / double(std::max<uint64_t>(1, burstHits + burstMisses)));
    std::printf("  %d flows each from a new program: median %.3f  (a full scan)\n", freshFlows, median(fresh));
    std::printf("  owners not found: %d\n", unknown);
    return unknown == 0 ? 0 : 1;
}
