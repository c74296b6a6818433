#pragma once
// Small blocking loopback programs for relay benchmarks, one thread per connection and no crypto:
// an HTTP origin that answers "GET /N" with N bytes, a SOCKS5 server and a minimal CONNECT copy
// relay (the limit a relay reaches here), and the client side of both protocols.
// Every connection they open goes to 127.0.0.1, whatever the peer asked for.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace LoopbackRelays {

constexpr size_t kChunk = 64 * 1024;

inline int connectLoopback(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// Listens on a free loopback port; returns the socket, port set to the port bound.
inline int listenLoopback(uint16_t &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(fd, 4096) != 0)
        std::abort();
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

inline bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

inline bool readExact(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t got = recv(fd, data, size, 0);
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

// Reads up to and including the blank line; what came after it stays in rest.
inline bool readHeader(int fd, std::string &header, std::string &rest)
{
    std::string buffer = std::move(rest);
    rest.clear();
    char chunk[4096];
    size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer.append(chunk, size_t(got));
    }
    header = buffer.substr(0, end + 4);
    rest = buffer.substr(end + 4);
    return true;
}

// Copies from one socket to the other until the first ends, then ends the other's sending side.
inline void pump(int from, int to)
{
    char buffer[kChunk];
    ssize_t got;
    while ((got = recv(from, buffer, sizeof buffer, 0)) > 0) {
        if (!writeAll(to, buffer, size_t(got)))
            break;
    }
    shutdown(to, SHUT_WR);
}

inline void relayBoth(int a, int b)
{
    std::thread back(pump, b, a);
    pump(a, b);
    back.join();
    close(a);
    close(b);
}

template<typename Serve>
[[noreturn]] inline void acceptForever(int listener, Serve serve)
{
    for (;;) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::thread(serve, fd).detach();
    }
}

inline void serveOrigin(int fd)
{
    static const std::string block(1 << 20, 'k');
    std::string header, rest;
    while (readHeader(fd, header, rest)) {
        size_t bytes = std::strtoull(header.c_str() + header.find('/') + 1, nullptr, 10);
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n";
        if (!writeAll(fd, head.data(), head.size()))
            break;
        while (bytes > 0) {
            const size_t part = std::min(bytes, block.size());
            if (!writeAll(fd, block.data(), part))
                break;
            bytes -= part;
        }
    }
    close(fd);
}

// The client half of a SOCKS5 CONNECT to 127.0.0.1:port, no authentication.
inline bool socksConnect(int fd, uint16_t port)
{
    const unsigned char request[] = {5, 1, 0, 5, 1, 0, 1, 127, 0, 0, 1, uint8_t(port >> 8), uint8_t(port)};
    char reply[12];
    return writeAll(fd, reinterpret_cast<const char *>(request), sizeof request) && readExact(fd, reply, 2) &&
           reply[1] == 0 && readExact(fd, reply, 10) && reply[1] == 0;
}

inline void serveSocks(int fd)
{
    unsigned char head[4];
    unsigned char skip[256];
    bool ok = readExact(fd, reinterpret_cast<char *>(head), 2) && readExact(fd, reinterpret_cast<char *>(skip), head[1]) &&
              writeAll(fd, "\x05\x00", 2) && readExact(fd, reinterpret_cast<char *>(head), 4);
    size_t addressSize = 0;
    if (ok && head[3] == 1)
        addressSize = 4;
    else if (ok && head[3] == 4)
        addressSize = 16;
    else if (ok && head[3] == 3 && readExact(fd, reinterpret_cast<char *>(skip), 1))
        addressSize = skip[0];
    unsigned char port[2];
    ok = ok && addressSize > 0 && readExact(fd, reinterpret_cast<char *>(skip), addressSize) &&
         readExact(fd, reinterpret_cast<char *>(port), 2);
    const int upstream = ok ? connectLoopback(uint16_t(port[0] << 8 | port[1])) : -1;
    if (upstream < 0) {
        writeAll(fd, "\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10);
        close(fd);
        return;
    }
    writeAll(fd, "\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    relayBoth(fd, upstream);
}

// The limit: reads a CONNECT header, opens the tunnel through the SOCKS5 server, copies bytes.
inline void serveCopyRelay(int fd, uint16_t socksPort)
{
    std::string header, rest;
    int upstream = -1;
    if (readHeader(fd, header, rest)) {
        const size_t colon = header.find(':');
        const uint16_t port = uint16_t(std::atoi(header.c_str() + colon + 1));
        upstream = connectLoopback(socksPort);
        if (upstream >= 0 && !socksConnect(upstream, port)) {
            close(upstream);
            upstream = -1;
        }
    }
    static const char kEstablished[] = "HTTP/1.1 200 Connection established\r\n\r\n";
    if (upstream < 0 || !writeAll(fd, kEstablished, sizeof kEstablished - 1) || !writeAll(upstream, rest.data(), rest.size())) {
        if (upstream >= 0)
            close(upstream);
        close(fd);
        return;
    }
    relayBoth(fd, upstream);
}

// One client connection to an origin through a relay.
class Tunnel
{
public:
    enum class Kind { httpConnect, socks5 };

    Tunnel(uint16_t relayPort, Kind kind, uint16_t originPort) : m_fd(connectLoopback(relayPort))
    {
        if (m_fd < 0)
            return;
        bool ok;
        if (kind == Kind::socks5) {
            ok = socksConnect(m_fd, originPort);
        } else {
            const std::string request = "CONNECT 127.0.0.1:" + std::to_string(originPort) + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        std::to_string(originPort) + "\r\n\r\n";
            std::string header;
            ok = writeAll(m_fd, request.data(), request.size()) && readHeader(m_fd, header, m_rest) &&
                 header.find(" 200") != std::string::npos;
        }
        if (!ok) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~Tunnel()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Tunnel(const Tunnel &) = delete;
    Tunnel &operator=(const Tunnel &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Asks the origin for bytes and reads them all; false when the answer fell short.
    bool get(size_t bytes)
    {
        const std::string request = "GET /" + std::to_string(bytes) + " HTTP/1.1\r\nHost: origin\r\n\r\n";
        std::string header;
        if (m_fd < 0 || !writeAll(m_fd, request.data(), request.size()) || !readHeader(m_fd, header, m_rest))
            return false;
        size_t left = std::strtoull(header.c_str() + header.find("Content-Length: ") + 16, nullptr, 10);
        if (left != bytes || m_rest.size() > left)
            return false;
        left -= m_rest.size();
        m_rest.clear();
        static thread_local char buffer[kChunk];
        while (left > 0) {
            const ssize_t got = recv(m_fd, buffer, std::min(left, sizeof buffer), 0);
            if (got <= 0)
                return false;
            left -= size_t(got);
        }
        return true;
    }

private:
    int m_fd;
    std::string m_rest;
};

// Runs this process as one of the servers above on a free loopback port, printed first on
// stdout: "--origin", "--socks", or "--copy-relay" in front of the SOCKS5 server on socksPort.
// Returns only for another name.
inline void serveRole(const std::string &role, uint16_t socksPort)
{
    void (*serve)(int) = role == "--origin" ? serveOrigin : role == "--socks" ? serveSocks : nullptr;
    if (!serve && role != "--copy-relay")
        return;
    uint16_t port = 0;
    const int listener = listenLoopback(port);
    std::printf("%u\n", port);
    std::fflush(stdout);
    if (serve)
        acceptForever(listener, serve);
    acceptForever(listener, [socksPort](int fd) { serveCopyRelay(fd, socksPort); });
}

} // namespace LoopbackRelays
