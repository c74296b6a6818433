#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

// Figures the kernel keeps about a process and the network stack, for benchmarks that compare
// separate programs alike.
namespace ProcStats {

// A "Vm...:" field of /proc/PID/status in KiB, or -1.
inline long statusKiB(pid_t pid, const std::string &field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

inline double residentMiB(pid_t pid) { return statusKiB(pid, "VmRSS") / 1024.0; }
inline double peakResidentMiB(pid_t pid) { return statusKiB(pid, "VmHWM") / 1024.0; }

// Starts the process's peak resident size over from its current size.
inline void resetPeak(pid_t pid)
{
    std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

// User and system CPU seconds of the whole process (all its threads).
inline double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// TcpExt ListenOverflows of this network namespace: connections a full listen queue dropped.
inline long listenOverflows()
{
    std::ifstream netstat("/proc/net/netstat");
    std::string names, values;
    while (std::getline(netstat, names) && std::getline(netstat, values)) {
        if (names.rfind("TcpExt:", 0) != 0)
            continue;
        std::istringstream n(names), v(values);
        std::string name, value;
        while (n >> name && v >> value) {
            if (name == "ListenOverflows")
                return std::stol(value);
        }
    }
    return -1;
}
} // namespace ProcStats
