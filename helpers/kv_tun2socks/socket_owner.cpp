#include "socket_owner.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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

std::string SocketOwners::inodeOf(Protocol protocol, uint32_t localAddress, uint16_t localPort,
                                  uint32_t remoteAddress, uint16_t remotePort)
{
    // An exact look-up by the four endpoints (sock_diag): reading /proc/net/tcp walks the whole
    // connection table, every bucket of it, for each new flow.
    const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return {};
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } query{};
    query.header.nlmsg_len = sizeof query;
    query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    query.header.nlmsg_flags = NLM_F_REQUEST;
    query.request.sdiag_family = AF_INET;
    query.request.idiag_states = ~0u;
    if (protocol == Protocol::Tcp) {
        query.request.sdiag_protocol = IPPROTO_TCP;
        query.request.id.idiag_sport = htons(localPort);
        query.request.id.idiag_dport = htons(remotePort);
        query.request.id.idiag_src[0] = localAddress;
        query.request.id.idiag_dst[0] = remoteAddress;
    } else {
        // The kernel's UDP look-up takes the ends the other way round: source is the peer that
        // sends to the socket, as for an arriving datagram.
        query.request.sdiag_protocol = IPPROTO_UDP;
        query.request.id.idiag_sport = htons(remotePort);
        query.request.id.idiag_dport = htons(localPort);
        query.request.id.idiag_src[0] = remoteAddress;
        query.request.id.idiag_dst[0] = localAddress;
    }
    query.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::string inode;
    alignas(nlmsghdr) char answer[8192];
    if (sendto(fd, &query, sizeof query, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) == ssize_t(sizeof query)) {
        const ssize_t n = recv(fd, answer, sizeof answer, 0);
        const auto *header = reinterpret_cast<const nlmsghdr *>(answer);
        if (n > 0 && NLMSG_OK(header, size_t(n)) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            header->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
            const auto *found = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
            if (found->idiag_inode != 0)
                inode = std::to_string(found->idiag_inode);
        }
    }
    close(fd);
    return inode;
}

void SocketOwners::scanProcess(const char *pid)
{
    if (m_pidByInode.size() > kMaxCached)
        m_pidByInode.clear(); // inodes of closed sockets pile up between full scans

    const std::string fdDir = m_procRoot + "/" + pid + "/fd";
    DIR *fds = opendir(fdDir.c_str());
    if (!fds)
        return; // another user's process, or gone
    while (dirent *fd = readdir(fds)) {
        char target[64];
        const ssize_t n = readlinkat(dirfd(fds), fd->d_name, target, sizeof target - 1);
        if (n <= 9 || std::strncmp(target, "socket:[", 8) != 0 || target[n - 1] != ']')
            continue;
        m_pidByInode[std::string(target + 8, size_t(n - 9))] = std::atol(pid);
    }
    closedir(fds);
}

void SocketOwners::rescan()
{
    m_pidByInode.clear();
    DIR *proc = opendir(m_procRoot.c_str());
    if (!proc)
        return;
    while (dirent *entry = readdir(proc)) {
        if (numeric(entry->d_name))
            scanProcess(entry->d_name);
    }
    closedir(proc);
}

void SocketOwners::noteRecent(long pid)
{
    std::erase(m_recent, pid);
    m_recent.insert(m_recent.begin(), pid);
    if (m_recent.size() > kRecentProcesses)
        m_recent.pop_back();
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

std::string SocketOwners::owner(Protocol protocol, uint32_t localAddress, uint16_t localPort,
                                uint32_t remoteAddress, uint16_t remotePort)
{
    const std::string inode = inodeOf(protocol, localAddress, localPort, remoteAddress, remotePort);
    if (inode.empty())
        return {};
    auto found = m_pidByInode.find(inode);
    if (found == m_pidByInode.end()) {
        for (const long pid : std::vector<long>(m_recent))
            scanProcess(std::to_string(pid).c_str());
        found = m_pidByInode.find(inode);
    }
    if (found != m_pidByInode.end()) {
        // The process may have ended, or handed the socket on: then look everywhere.
        if (std::string exe = executable(found->second); !exe.empty()) {
            ++m_hits;
            noteRecent(found->second);
            return exe;
        }
    }
    ++m_misses;
    rescan();
    found = m_pidByInode.find(inode);
    if (found == m_pidByInode.end())
        return {};
    noteRecent(found->second);
    return executable(found->second);
}
