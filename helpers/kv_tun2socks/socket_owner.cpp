#include "socket_owner.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The kernel prints an endpoint as the address word in the machine's byte order and the port.
std::string endpoint(uint32_t address, uint16_t port)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X:%04X", address, port);
    return text;
}

bool numeric(const char *name)
{
    if (!*name)
        return false;
    for (; *name; ++name)
        if (!std::isdigit(static_cast<unsigned char>(*name)))
            return false;
    return true;
}

} // namespace

SocketOwners::SocketOwners(std::string procRoot) : m_procRoot(std::move(procRoot)) {}

std::string SocketOwners::inodeOf(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress,
                                  uint16_t remotePort) const
{
    const std::string local = endpoint(localAddress, localPort);
    const std::string remote = endpoint(remoteAddress, remotePort);
    std::ifstream table(m_procRoot + "/net/tcp");
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, from, to, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> from >> to >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
            continue;
        if (from == local && to == remote && inode != "0")
            return inode;
    }
    return {};
}

void SocketOwners::rescan()
{
    m_pidByInode.clear();
    DIR *proc = opendir(m_procRoot.c_str());
    if (!proc)
        return;
    while (dirent *entry = readdir(proc)) {
        if (!numeric(entry->d_name))
            continue;
        const std::string fdDir = m_procRoot + "/" + entry->d_name + "/fd";
        DIR *fds = opendir(fdDir.c_str());
        if (!fds)
            continue; // another user's process, or gone
        while (dirent *fd = readdir(fds)) {
            char target[64];
            const ssize_t n = readlinkat(dirfd(fds), fd->d_name, target, sizeof target - 1);
            if (n <= 9 || std::strncmp(target, "socket:[", 8) != 0 || target[n - 1] != ']')
                continue;
            m_pidByInode[std::string(target + 8, size_t(n - 9))] = std::atol(entry->d_name);
        }
        closedir(fds);
    }
    closedir(proc);
}

std::string SocketOwners::executable(long pid) const
{
    char path[PATH_MAX];
    const std::string link = m_procRoot + "/" + std::to_string(pid) + "/exe";
    const ssize_t n = readlink(link.c_str(), path, sizeof path - 1);
    if (n <= 0)
        return {};
    return std::string(path, size_t(n));
}

std::string SocketOwners::tcpOwner(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress,
                                   uint16_t remotePort)
{
    const std::string inode = inodeOf(localAddress, localPort, remoteAddress, remotePort);
    if (inode.empty())
        return {};
    auto found = m_pidByInode.find(inode);
    if (found != m_pidByInode.end()) {
        ++m_hits;
        // The process may have ended, or handed the socket on: then look again.
        if (std::string exe = executable(found->second); !exe.empty())
            return exe;
    } else {
        ++m_misses;
    }
    rescan();
    found = m_pidByInode.find(inode);
    return found == m_pidByInode.end() ? std::string() : executable(found->second);
}
