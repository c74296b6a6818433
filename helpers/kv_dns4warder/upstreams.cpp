#include "upstreams.h"

#include "log.h"

#include <cerrno>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr size_t kMaxBuffered = 1 << 20;
}

// One TCP connection to one upstream, framing messages with their two-byte length.
class Upstreams::Connection : public helper::Watcher
{
public:
    Connection(Upstreams &owner, size_t server) : m_owner(owner), m_server(server) {}
    ~Connection() override { close(); }

    bool open()
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        const int on = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const sockaddr_in &address = m_owner.m_servers[m_server];
        if (connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0 && errno != EINPROGRESS)
            return false;
        m_lastUse = helper::nowMs();
        return m_owner.m_loop.watch(m_fd, EPOLLOUT, this);
    }

    bool alive() const { return m_fd >= 0; }
    bool idleSince(uint64_t now) const { return m_ids.empty() && now - m_lastUse > kIdleCloseMs; }

    void send(uint16_t id, const std::vector<uint8_t> &message)
    {
        if (m_out.size() + message.size() > kMaxBuffered) {
            fail();
            return;
        }
        m_out.push_back(uint8_t(message.size() >> 8));
        m_out.push_back(uint8_t(message.size()));
        m_out.insert(m_out.end(), message.begin(), message.end());
        m_ids.insert(id);
        m_lastUse = helper::nowMs();
        if (m_connected)
            flush();
    }

    void forget(uint16_t id) { m_ids.erase(id); }

    void onEvents(uint32_t events) override
    {
        if (m_fd < 0)
            return;
        if (!m_connected) {
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0 || (events & (EPOLLERR | EPOLLHUP))) {
                fail();
                return;
            }
            m_connected = true;
        }
        if (events & EPOLLOUT)
            flush();
        if (m_fd >= 0 && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
            receive();
    }

    // Ends the connection and hands its unanswered queries back.
    void fail()
    {
        if (m_fd < 0)
            return;
        close();
        const std::set<uint16_t> ids = std::move(m_ids);
        m_ids.clear();
        m_owner.lost(m_server, ids, m_answered);
    }

    void close()
    {
        if (m_fd < 0)
            return;
        m_owner.m_loop.unwatch(m_fd);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    void flush()
    {
        while (m_sent < m_out.size()) {
            const ssize_t n = ::send(m_fd, m_out.data() + m_sent, m_out.size() - m_sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break;
            if (n <= 0) {
                fail();
                return;
            }
            m_sent += size_t(n);
        }
        if (m_sent == m_out.size()) {
            m_out.clear();
            m_sent = 0;
        }
        m_owner.m_loop.modify(m_fd, m_out.empty() ? EPOLLIN : EPOLLIN | EPOLLOUT, this);
    }

    void receive()
    {
        uint8_t buffer[16384];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0 || m_in.size() + size_t(n) > kMaxBuffered) {
            fail();
            return;
        }
        m_in.insert(m_in.end(), buffer, buffer + n);
        size_t at = 0;
        while (m_in.size() - at >= 2) {
            const size_t length = size_t(m_in[at]) << 8 | m_in[at + 1];
            if (m_in.size() - at - 2 < length)
                break;
            std::vector<uint8_t> message(m_in.begin() + std::ptrdiff_t(at + 2),
                                         m_in.begin() + std::ptrdiff_t(at + 2 + length));
            at += 2 + length;
            m_answered = true;
            m_lastUse = helper::nowMs();
            m_owner.answered(m_server, std::move(message));
            if (m_fd < 0)
                return;
        }
        m_in.erase(m_in.begin(), m_in.begin() + std::ptrdiff_t(at));
    }

    Upstreams &m_owner;
    size_t m_server;
    int m_fd = -1;
    bool m_connected = false;
    bool m_answered = false; // had answered before: a close may be its idle time-out
    std::vector<uint8_t> m_out;
    size_t m_sent = 0;
    std::vector<uint8_t> m_in;
    std::set<uint16_t> m_ids;
    uint64_t m_lastUse = 0;
};

Upstreams::Upstreams(helper::EventLoop &loop, std::vector<sockaddr_in> servers, uint32_t timeoutMs)
    : m_loop(loop), m_servers(std::move(servers)), m_timeoutMs(timeoutMs), m_random(std::random_device()())
{
    m_connections.resize(m_servers.size());
}

Upstreams::~Upstreams() = default;

void Upstreams::resolve(const uint8_t *query, size_t size, const dns::Question &question, Done done)
{
    if (m_pending.size() >= kMaxPending) {
        done(std::nullopt);
        return;
    }
    uint16_t id;
    do {
        id = uint16_t(m_random());
    } while (m_pending.count(id));
    Pending pending;
    pending.query.assign(query, query + size);
    pending.askerId = dns::id(pending.query);
    dns::setId(pending.query, id);
    pending.question = question;
    pending.done = std::move(done);
    m_pending.emplace(id, std::move(pending));
    dispatch(id);
}

void Upstreams::dispatch(uint16_t id)
{
    Pending &pending = m_pending.at(id);
    pending.deadline = helper::nowMs() + m_timeoutMs;
    auto &connection = m_connections[pending.server];
    if (!connection || !connection->alive()) {
        if (connection)
            m_closed.push_back(std::move(connection));
        connection = std::make_unique<Connection>(*this, pending.server);
        if (!connection->open()) {
            connection->close();
            advance(id);
            return;
        }
    }
    connection->send(id, pending.query);
}

void Upstreams::advance(uint16_t id)
{
    const auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    if (auto &connection = m_connections[found->second.server])
        connection->forget(id);
    found->second.retried = false;
    if (++found->second.server < m_servers.size()) {
        dispatch(id);
        return;
    }
    const Done done = std::move(found->second.done);
    m_pending.erase(found);
    done(std::nullopt);
}

void Upstreams::answered(size_t server, std::vector<uint8_t> message)
{
    const auto found = m_pending.find(dns::id(message));
    if (found == m_pending.end() || found->second.server != server)
        return; // late, after the query moved on
    const auto parsed = dns::parseAnswer(message.data(), message.size());
    if (!parsed || !(parsed->question == found->second.question)) {
        helper::log(helper::LogLevel::Warning, "dropped a malformed answer from upstream %zu", server + 1);
        return;
    }
    m_connections[server]->forget(found->first);
    dns::setId(message, found->second.askerId);
    const Done done = std::move(found->second.done);
    m_pending.erase(found);
    done(std::move(message));
}

void Upstreams::lost(size_t server, const std::set<uint16_t> &ids, bool wasAnswering)
{
    helper::log(helper::LogLevel::Info, "upstream %zu closed with %zu queries open", server + 1, ids.size());
    for (uint16_t id : ids) {
        const auto found = m_pending.find(id);
        if (found == m_pending.end() || found->second.server != server)
            continue;
        // A connection that had answered may just have reached the server's idle limit:
        // one more try on a new connection before moving on.
        if (wasAnswering && !found->second.retried) {
            found->second.retried = true;
            dispatch(id);
        } else {
            advance(id);
        }
    }
}

void Upstreams::checkTimeouts(uint64_t now)
{
    std::vector<uint16_t> late;
    for (const auto &[id, pending] : m_pending) {
        if (now >= pending.deadline)
            late.push_back(id);
    }
    for (uint16_t id : late) {
        helper::log(helper::LogLevel::Info, "upstream %zu timed out", m_pending.at(id).server + 1);
        advance(id);
    }
    for (auto &connection : m_connections) {
        if (connection && connection->alive() && connection->idleSince(now))
            connection->close();
    }
}

void Upstreams::collect()
{
    m_closed.clear();
}
