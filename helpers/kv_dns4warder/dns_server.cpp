#include "dns_server.h"

#include "log.h"

#include <cerrno>
#include <cstring>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kMaxTcpBuffered = 256 * 1024;

int bound(int type, const sockaddr_in &address, DnsServer::Result &result, std::string &error)
{
    const int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd >= 0 && type == SOCK_STREAM)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0 ||
        (type == SOCK_STREAM && listen(fd, 128) < 0)) {
        const int code = errno;
        error = std::string(type == SOCK_STREAM ? "TCP: " : "UDP: ") + std::strerror(code);
        result = code == EACCES || code == EPERM ? DnsServer::Result::NoPermission : DnsServer::Result::Failed;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

} // namespace

class DnsServer::UdpSocket : public helper::Watcher
{
public:
    UdpSocket(DnsServer &server, int fd) : m_server(server), m_fd(fd) {}
    ~UdpSocket() override
    {
        m_server.m_loop.unwatch(m_fd);
        close(m_fd);
    }
    int fd() const { return m_fd; }

    void onEvents(uint32_t) override
    {
        for (int i = 0; i < 64; ++i) {
            uint8_t query[4096];
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const ssize_t n = recvfrom(m_fd, query, sizeof query, 0, reinterpret_cast<sockaddr *>(&peer), &length);
            if (n < 0)
                return;
            const int fd = m_fd;
            m_server.handle(query, size_t(n), true, [fd, peer](const std::vector<uint8_t> &answer) {
                sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr *>(&peer), sizeof peer);
            });
        }
    }

private:
    DnsServer &m_server;
    int m_fd;
};

class DnsServer::Listener : public helper::Watcher
{
public:
    Listener(DnsServer &server, int fd) : m_server(server), m_fd(fd) {}
    ~Listener() override
    {
        m_server.m_loop.unwatch(m_fd);
        close(m_fd);
    }
    int fd() const { return m_fd; }

    void onEvents(uint32_t) override
    {
        const int client = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0)
            m_server.accepted(client);
    }

private:
    DnsServer &m_server;
    int m_fd;
};

// A TCP asker: queries framed by their length, answered in the order the answers come.
class DnsServer::TcpClient : public helper::Watcher
{
public:
    TcpClient(DnsServer &server, uint64_t key, int fd) : m_server(server), m_key(key), m_fd(fd)
    {
        m_lastUse = helper::nowMs();
    }
    ~TcpClient() override { close(); }

    bool ended() const { return m_fd < 0; }
    bool idleSince(uint64_t now) const { return m_waiting == 0 && now - m_lastUse > kTcpIdleMs; }

    void answer(const std::vector<uint8_t> &message)
    {
        if (m_fd < 0)
            return;
        --m_waiting;
        if (m_out.size() + message.size() + 2 > kMaxTcpBuffered) {
            close();
            return;
        }
        m_out.push_back(uint8_t(message.size() >> 8));
        m_out.push_back(uint8_t(message.size()));
        m_out.insert(m_out.end(), message.begin(), message.end());
        m_lastUse = helper::nowMs();
        flush();
    }

    void onEvents(uint32_t events) override
    {
        if (m_fd < 0)
            return;
        if (events & EPOLLOUT)
            flush();
        if (m_fd >= 0 && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
            receive();
    }

    void close()
    {
        if (m_fd < 0)
            return;
        m_server.m_loop.unwatch(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    void receive()
    {
        uint8_t buffer[16384];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0 || m_in.size() + size_t(n) > kMaxTcpBuffered) {
            close();
            return;
        }
        m_lastUse = helper::nowMs();
        m_in.insert(m_in.end(), buffer, buffer + n);
        size_t at = 0;
        while (m_in.size() - at >= 2) {
            const size_t length = size_t(m_in[at]) << 8 | m_in[at + 1];
            if (m_in.size() - at - 2 < length)
                break;
            ++m_waiting;
            DnsServer &server = m_server;
            const uint64_t key = m_key;
            server.handle(m_in.data() + at + 2, length, false, [&server, key](const std::vector<uint8_t> &answer) {
                // The asker may have gone while its query was out.
                if (const auto found = server.m_clients.find(key); found != server.m_clients.end())
                    found->second->answer(answer);
            });
            if (m_fd < 0)
                return;
            at += 2 + length;
        }
        m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(at));
    }

    void flush()
    {
        while (!m_out.empty()) {
            const ssize_t n = send(m_fd, m_out.data(), m_out.size(), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            if (n <= 0) {
                close();
                return;
            }
            m_out.erase(m_out.begin(), m_out.begin() + n);
        }
        m_server.m_loop.modify(m_fd, m_out.empty() ? EPOLLIN : EPOLLIN | EPOLLOUT, this);
    }

    DnsServer &m_server;
    uint64_t m_key;
    int m_fd;
    std::vector<uint8_t> m_in;
    std::vector<uint8_t> m_out;
    size_t m_waiting = 0; // queries without an answer yet
    uint64_t m_lastUse = 0;
};

DnsServer::DnsServer(helper::EventLoop &loop, Upstreams &upstreams, DnsCache &cache)
    : m_loop(loop), m_upstreams(upstreams), m_cache(cache)
{
}

DnsServer::~DnsServer() = default;

DnsServer::Result DnsServer::start(const sockaddr_in &address, std::string &error)
{
    Result result = Result::Ok;
    const int udp = bound(SOCK_DGRAM, address, result, error);
    if (udp < 0)
        return result;
    m_udp = std::make_unique<UdpSocket>(*this, udp);
    const int tcp = bound(SOCK_STREAM, address, result, error);
    if (tcp < 0)
        return result;
    m_listener = std::make_unique<Listener>(*this, tcp);
    if (!m_loop.watch(udp, EPOLLIN, m_udp.get()) || !m_loop.watch(tcp, EPOLLIN, m_listener.get())) {
        error = "cannot watch the sockets";
        return Result::Failed;
    }
    return Result::Ok;
}

void DnsServer::accepted(int fd)
{
    if (m_clients.size() >= kMaxTcpClients) {
        close(fd);
        return;
    }
    const uint64_t key = m_nextClient++;
    auto client = std::make_unique<TcpClient>(*this, key, fd);
    if (!m_loop.watch(fd, EPOLLIN, client.get()))
        return;
    m_clients.emplace(key, std::move(client));
}

void DnsServer::handle(const uint8_t *data, size_t size, bool udp, Reply reply)
{
    const auto query = dns::parseQuery(data, size);
    if (!query)
        return;
    const uint16_t limit = udp ? query->udpLimit : 0xffff;
    const auto send = [reply, limit, id = query->id](std::vector<uint8_t> answer, const dns::Question &question) {
        dns::setId(answer, id);
        reply(answer.size() > limit ? dns::truncated(answer, question) : answer);
    };
    const uint64_t now = helper::nowMs();
    if (auto cached = m_cache.get(query->question.key(), now)) {
        // The asker's own spelling of the name (some randomise its case).
        std::copy(data + dns::kHeaderSize, data + query->question.end, cached->begin() + dns::kHeaderSize);
        send(std::move(*cached), query->question);
        return;
    }
    std::vector<uint8_t> failure = dns::serverFailure(data, size, *query);
    DnsCache &cache = m_cache;
    const dns::Question question = query->question;
    m_upstreams.resolve(data, size, question,
                        [send, failure, question, &cache](std::optional<std::vector<uint8_t>> answer) {
                            // Upstreams hands on only answers that parse and match the question.
                            const auto parsed =
                                answer ? dns::parseAnswer(answer->data(), answer->size()) : std::nullopt;
                            if (!parsed) {
                                send(failure, question);
                                return;
                            }
                            cache.put(*parsed, *answer, helper::nowMs());
                            send(std::move(*answer), parsed->question);
                        });
}

void DnsServer::checkTimeouts(uint64_t now)
{
    for (auto &[key, client] : m_clients) {
        if (client->idleSince(now))
            client->close();
    }
}

void DnsServer::collect()
{
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        if (it->second->ended()) {
            m_ended.push_back(std::move(it->second));
            it = m_clients.erase(it);
        } else {
            ++it;
        }
    }
    m_ended.clear();
}
