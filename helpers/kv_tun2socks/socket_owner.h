#pragma once
// Which program owns a TCP connection or UDP socket of this machine: the socket's inode by its
// two endpoints (an exact sock_diag look-up), the process holding that inode from the
// /proc/<pid>/fd links (cached per inode; a new inode is looked for first among the few processes
// that opened the last flows, since programs open connections in bursts, and only then in every
// process), and that process's executable. Processes of other users cannot be read without more
// privileges: their sockets have no known owner.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class SocketOwners
{
public:
    explicit SocketOwners(std::string procRoot = "/proc");

    enum class Protocol { Tcp, Udp };

    // Addresses in network byte order, ports in host order, as the owner's socket sees them
    // (local: the application's own end; for UDP the first destination it sent to, which an
    // unconnected socket matches whatever it is). Empty when the owner cannot be found.
    std::string owner(Protocol protocol, uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress,
                      uint16_t remotePort);

    // Look-ups answered without reading every process's descriptors, and those that had to.
    uint64_t cacheHits() const { return m_hits; }
    uint64_t cacheMisses() const { return m_misses; }

    static constexpr size_t kRecentProcesses = 8;
    static constexpr size_t kMaxCached = 65536;

private:
    static std::string inodeOf(Protocol protocol, uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress,
                               uint16_t remotePort);
    // Adds the socket inodes of process pid (a directory name under procRoot) to the cache.
    void scanProcess(const char *pid);
    void rescan();
    void noteRecent(long pid);
    std::string executable(long pid) const;

    std::string m_procRoot;
    std::unordered_map<std::string, long> m_pidByInode;
    std::vector<long> m_recent; // most recent first
    uint64_t m_hits = 0;
    uint64_t m_misses = 0;
};
