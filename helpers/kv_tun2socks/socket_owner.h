#pragma once
// Which program owns a TCP connection of this machine: the socket's inode from /proc/net/tcp by
// its two endpoints, the process holding that inode from the /proc/<pid>/fd links (cached per
// inode, rescanned on a miss), and that process's executable. Processes of other users cannot
// be read without more privileges: their connections have no known owner.
#include <cstdint>
#include <string>
#include <unordered_map>

class SocketOwners
{
public:
    explicit SocketOwners(std::string procRoot = "/proc");

    // Addresses in network byte order, ports in host order, as the owner's socket sees them
    // (local: the application's own end). Empty when the owner cannot be found.
    std::string tcpOwner(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress, uint16_t remotePort);

    uint64_t cacheHits() const { return m_hits; }
    uint64_t cacheMisses() const { return m_misses; }

private:
    std::string inodeOf(uint32_t localAddress, uint16_t localPort, uint32_t remoteAddress, uint16_t remotePort) const;
    void rescan();
    std::string executable(long pid) const;

    std::string m_procRoot;
    std::unordered_map<std::string, long> m_pidByInode;
    uint64_t m_hits = 0;
    uint64_t m_misses = 0;
};
