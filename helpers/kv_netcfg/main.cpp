// kv-netcfg: the one privileged program. It makes the transparent mode's network changes for an
// unprivileged client, each one a fixed shape of iproute2 command (see netcfg_plan.h).
//
//   kv-netcfg route add|delete <ipv4> <gateway>
//   kv-netcfg tunnel up|down kivotun <address> <mask> <gateway>
//   kv-netcfg dns up|down kivotun
//   kv-netcfg bypass up|down <physical address> <gateway> <device>
//
// It needs CAP_NET_ADMIN, from a file capability (scripts/install-caps) or from root. Exit
// status: 0 done, 2 any other command line, 77 the capability is missing, else the status of
// the first step that failed.
#include "helper_process.h"
#include "log.h"
#include "netcfg_plan.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <linux/capability.h>
#include <net/if.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kMaxRepeats = 64;

bool readCaps(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

// iproute2 drops file capabilities that are not inheritable: pass CAP_NET_ADMIN on as ambient.
bool passOnNetAdmin()
{
    __user_cap_data_struct data[2]{};
    if (!readCaps(data) || !(data[0].permitted & (1u << CAP_NET_ADMIN)))
        return false;
    data[0].inheritable |= 1u << CAP_NET_ADMIN;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capset, &header, data) != 0)
        return false;
    return prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_NET_ADMIN, 0, 0) == 0;
}

netcfg::Facts machineFacts()
{
    netcfg::Facts facts;
    std::ifstream disabled("/proc/sys/net/ipv6/conf/all/disable_ipv6");
    int value = 1;
    facts.ipv6 = disabled && (disabled >> value) && value == 0;
    facts.resolved = access("/run/systemd/resolve/io.systemd.Resolve", F_OK) == 0;
    facts.interfaceExists = [](const std::string &name) { return if_nametoindex(name.c_str()) != 0; };
    return facts;
}

int run(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    static char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    static char locale[] = "LC_ALL=C";
    char *environment[] = {path, locale, nullptr};
    const pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        execve(args[0], args.data(), environment);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

int main(int argc, char **argv)
{
    helper::setLogTag("kv-netcfg");
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto steps = netcfg::plan(args, machineFacts());
    if (!steps) {
        helper::log(helper::LogLevel::Error, "refused: not one of route add|delete <ipv4> <gw>, tunnel up|down kivotun "
                                             "<addr> <mask> <gw>, dns up|down kivotun, bypass up|down <addr> <gw> <dev>");
        return helper::kExitUsage;
    }
    if (!passOnNetAdmin()) {
        helper::log(helper::LogLevel::Error, "missing capability CAP_NET_ADMIN (run scripts/install-caps as root)");
        return helper::kExitNoPermission;
    }
    for (const netcfg::Step &step : *steps) {
        int status = run(step.argv);
        for (int again = 0; step.repeat && status == 0 && again < kMaxRepeats; ++again)
            status = run(step.argv);
        if (status != 0 && !step.mayFail) {
            helper::log(helper::LogLevel::Error, "%s failed with status %d", step.argv[1].c_str(), status);
            return status;
        }
    }
    return 0;
}
