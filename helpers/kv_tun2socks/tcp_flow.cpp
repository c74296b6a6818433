#include "tcp_flow.h"

#include "log.h"
#include "socks5.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <lwip/tcp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

constexpr size_t kReadChunk = 65536;
constexpr int kMaxIov = 32;
// Keep-alive towards the application finds peers that vanished without a FIN or RST.
constexpr u32_t kKeepIdleMs = 60000;
constexpr u32_t kKeepIntervalMs = 10000;
constexpr u32_t kKeepCount = 6;

uint8_t readBuffer[kReadChunk]; // one thread: shared by every flow

const char *describe(const TcpFlow::Target &target, char *out, size_t size)
{
    char address[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &target.address, address, sizeof address);
    snprintf(out, size, "%s:%u", address, target.port);
    return out;
}

} // namespace

TcpFlow::TcpFlow(Owner &owner, tcp_pcb *pcb, Target target, uint16_t socksPort, uint32_t directSource)
    : m_owner(owner), m_pcb(pcb), m_target(target), m_socksPort(socksPort), m_directSource(directSource)
{
    m_started = m_lastActivity = helper::nowMs();
    tcp_arg(pcb, this);
    tcp_recv(pcb, onReceived);
    tcp_sent(pcb, onSent);
    tcp_err(pcb, onError);
    tcp_nagle_disable(pcb);
    ip_set_option(pcb, SOF_KEEPALIVE);
    pcb->keep_idle = kKeepIdleMs;
    pcb->keep_intvl = kKeepIntervalMs;
    pcb->keep_cnt = kKeepCount;
}

TcpFlow::~TcpFlow()
{
    detachPcb();
    closeSocket(false);
    if (m_toSocket)
        pbuf_free(m_toSocket);
}

bool TcpFlow::start()
{
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    const int on = 1;
    setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    peer.sin_port = htons(m_socksPort);
    if (m_directSource) {
        // Bound to the physical address, which the policy rule sends out by the physical link.
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = m_directSource;
        if (bind(m_fd, reinterpret_cast<sockaddr *>(&source), sizeof source) < 0) {
            close(m_fd);
            m_fd = -1;
            return false;
        }
        peer.sin_addr.s_addr = m_target.address;
        peer.sin_port = htons(m_target.port);
    }
    if (connect(m_fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) < 0 && errno != EINPROGRESS) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    m_interest = EPOLLOUT;
    if (!m_owner.loop().watch(m_fd, m_interest, this)) {
        close(m_fd);
        m_fd = -1;
        return false;
    }
    if (helper::logs(helper::LogLevel::Debug)) {
        char target[32];
        helper::log(helper::LogLevel::Debug, "flow to %s%s", describe(m_target, target, sizeof target),
                    m_directSource ? " (direct)" : "");
    }
    return true;
}

void TcpFlow::onEvents(uint32_t events)
{
    if (m_stage == Stage::Done)
        return;
    if (m_stage == Stage::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0 || (events & (EPOLLERR | EPOLLHUP))) {
            reset(m_directSource ? "the target refused" : "the SOCKS server refused");
            return;
        }
        if (m_directSource) {
            m_heardFromSocket = true; // the target itself accepted: an empty answer is an answer
            startRelaying();
        } else {
            connected();
        }
        return;
    }
    if (m_stage == Stage::Greeting || m_stage == Stage::Requesting) {
        readHandshake();
        return;
    }
    if (events & EPOLLOUT)
        writeToSocket();
    if (m_stage == Stage::Relaying && (events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
        readFromSocket();
    if (m_stage == Stage::Relaying)
        updateInterest();
}

void TcpFlow::connected()
{
    const auto greeting = socks5::greeting();
    if (!sendAll(greeting.data(), greeting.size())) {
        reset("cannot write to the SOCKS server");
        return;
    }
    m_stage = Stage::Greeting;
    m_interest = EPOLLIN;
    m_owner.loop().modify(m_fd, m_interest, this);
}

void TcpFlow::readHandshake()
{
    const ssize_t n = read(m_fd, m_handshake + m_handshakeSize, sizeof m_handshake - m_handshakeSize);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        reset("the SOCKS server closed during the handshake");
        return;
    }
    m_handshakeSize += size_t(n);
    if (m_stage == Stage::Greeting) {
        const auto progress = socks5::methodReply(m_handshake, m_handshakeSize);
        if (progress == socks5::Progress::NeedMore)
            return;
        if (progress == socks5::Progress::Failed || m_handshakeSize > 2) {
            reset("the SOCKS server refused method 0");
            return;
        }
        m_handshakeSize = 0;
        const auto request = socks5::request(socks5::kConnect, m_target.address, m_target.port);
        if (!sendAll(request.data(), request.size())) {
            reset("cannot write to the SOCKS server");
            return;
        }
        m_stage = Stage::Requesting;
        return;
    }
    socks5::Reply reply;
    const auto progress = socks5::reply(m_handshake, m_handshakeSize, reply);
    if (progress == socks5::Progress::NeedMore) {
        if (m_handshakeSize == sizeof m_handshake)
            reset("the SOCKS reply is too long");
        return;
    }
    if (progress == socks5::Progress::Failed) {
        reset("the SOCKS server refused the connection");
        return;
    }
    const size_t early = m_handshakeSize - reply.length;
    if (early > 0 && m_pcb) { // bytes of the target that came with the reply
        if (tcp_write(m_pcb, m_handshake + reply.length, u16_t(early), TCP_WRITE_FLAG_COPY) != ERR_OK) {
            reset("lwIP is out of memory");
            return;
        }
        m_heardFromSocket = true;
        tcp_output(m_pcb);
    }
    m_handshakeSize = 0;
    startRelaying();
}

void TcpFlow::startRelaying()
{
    m_stage = Stage::Relaying;
    m_lastActivity = helper::nowMs();
    writeToSocket();
    if (m_stage == Stage::Relaying)
        maybeFinish();
    if (m_stage == Stage::Relaying)
        updateInterest();
}

bool TcpFlow::sendAll(const uint8_t *data, size_t size)
{
    // A fresh connection's send buffer always takes a few bytes at once.
    return send(m_fd, data, size, MSG_NOSIGNAL) == ssize_t(size);
}

err_t TcpFlow::writeToSocket()
{
    if (m_stage != Stage::Relaying)
        return ERR_OK;
    while (m_toSocket) {
        iovec parts[kMaxIov];
        int count = 0;
        for (pbuf *p = m_toSocket; p && count < kMaxIov; p = p->next) {
            if (p->len == 0)
                continue;
            parts[count].iov_base = p->payload;
            parts[count].iov_len = p->len;
            ++count;
        }
        if (count == 0) {
            pbuf_free(m_toSocket);
            m_toSocket = nullptr;
            break;
        }
        const ssize_t n = writev(m_fd, parts, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n <= 0)
            return reset("the SOCKS connection failed");
        m_lastActivity = helper::nowMs();
        m_toSocket = pbuf_free_header(m_toSocket, u16_t(n));
        for (size_t left = size_t(n); left > 0 && m_pcb;) {
            const u16_t step = u16_t(std::min<size_t>(left, 0xffff));
            tcp_recved(m_pcb, step);
            left -= step;
        }
    }
    if (!m_toSocket && m_applicationFinished && !m_socketShutdown) {
        shutdown(m_fd, SHUT_WR);
        m_socketShutdown = true;
        maybeFinish();
    }
    return ERR_OK;
}

err_t TcpFlow::readFromSocket()
{
    if (m_socketFinished)
        return ERR_OK;
    if (!m_pcb)
        return reset("the application is gone"); // nobody left to take what the socket sends
    for (int round = 0; round < 4; ++round) {
        size_t room = tcp_sndbuf(m_pcb);
        // Each write may take a queue entry per segment: never ask lwIP for more than it can queue.
        const size_t queueRoom = tcp_sndqueuelen(m_pcb) + 4 < TCP_SND_QUEUELEN
                                     ? size_t(TCP_SND_QUEUELEN - tcp_sndqueuelen(m_pcb) - 4) * TCP_MSS
                                     : 0;
        room = std::min({room, queueRoom, kReadChunk});
        if (room == 0)
            break; // resumed by onSent
        const ssize_t n = read(m_fd, readBuffer, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        if (n < 0)
            return reset("the SOCKS connection was reset");
        if (n == 0) {
            // Through a proxy that confirms before it connects, a refused or unreachable target
            // shows only as a stream that ends at once: the application must see a failure.
            if (!m_heardFromSocket)
                return reset("the target closed without a byte");
            m_socketFinished = true;
            tcp_shutdown(m_pcb, 0, 1);
            m_applicationShutdown = true;
            tcp_output(m_pcb);
            maybeFinish();
            return ERR_OK;
        }
        if (tcp_write(m_pcb, readBuffer, u16_t(n), TCP_WRITE_FLAG_COPY) != ERR_OK)
            return reset("lwIP is out of memory");
        m_heardFromSocket = true;
        m_lastActivity = helper::nowMs();
        if (size_t(n) < room)
            break;
    }
    tcp_output(m_pcb);
    return ERR_OK;
}

void TcpFlow::maybeFinish()
{
    const bool applicationDone = m_applicationFinished && m_socketShutdown;
    const bool socketDone = m_socketFinished && (m_applicationShutdown || !m_pcb);
    if (m_stage == Stage::Done || !applicationDone || !socketDone)
        return;
    m_stage = Stage::Done;
    if (m_pcb) {
        tcp_pcb *pcb = m_pcb;
        detachPcb();
        if (tcp_close(pcb) != ERR_OK)
            tcp_abort(pcb);
    }
    closeSocket(false);
    m_owner.finished(this);
}

err_t TcpFlow::reset(const char *reason)
{
    if (m_stage == Stage::Done)
        return ERR_ABRT;
    if (helper::logs(helper::LogLevel::Info)) {
        char target[32];
        helper::log(helper::LogLevel::Info, "flow to %s reset: %s", describe(m_target, target, sizeof target), reason);
    }
    m_stage = Stage::Done;
    if (m_pcb) {
        tcp_pcb *pcb = m_pcb;
        detachPcb();
        tcp_abort(pcb);
    }
    closeSocket(true);
    m_owner.finished(this);
    return ERR_ABRT;
}

void TcpFlow::detachPcb()
{
    if (!m_pcb)
        return;
    tcp_arg(m_pcb, nullptr);
    tcp_recv(m_pcb, nullptr);
    tcp_sent(m_pcb, nullptr);
    tcp_err(m_pcb, nullptr);
    m_pcb = nullptr;
}

void TcpFlow::closeSocket(bool hard)
{
    if (m_fd < 0)
        return;
    m_owner.loop().unwatch(m_fd);
    if (hard) { // a reset on one side is a reset on the other
        const linger abortive{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    close(m_fd);
    m_fd = -1;
}

void TcpFlow::updateInterest()
{
    if (m_fd < 0)
        return;
    uint32_t wanted = 0;
    if (m_toSocket)
        wanted |= EPOLLOUT;
    if (!m_socketFinished && m_pcb && tcp_sndbuf(m_pcb) > 0)
        wanted |= EPOLLIN;
    if (wanted != m_interest) {
        m_interest = wanted;
        m_owner.loop().modify(m_fd, m_interest, this);
    }
}

void TcpFlow::checkTimeouts(uint64_t now)
{
    if (m_stage == Stage::Done)
        return;
    if (m_stage != Stage::Relaying && now - m_started > kHandshakeTimeoutMs)
        reset("the SOCKS handshake timed out");
    else if ((m_applicationFinished || m_socketFinished) && now - m_lastActivity > kHalfClosedIdleMs)
        reset("half-closed and idle");
}

err_t TcpFlow::onReceived(void *self, tcp_pcb *, pbuf *data, err_t error)
{
    auto *flow = static_cast<TcpFlow *>(self);
    if (!flow) {
        if (data)
            pbuf_free(data);
        return ERR_OK;
    }
    if (error != ERR_OK) {
        if (data)
            pbuf_free(data);
        return flow->reset("lwIP receive error");
    }
    if (!data) {
        flow->m_applicationFinished = true;
    } else if (flow->m_toSocket) {
        pbuf_cat(flow->m_toSocket, data);
    } else {
        flow->m_toSocket = data;
    }
    flow->m_lastActivity = helper::nowMs();
    const err_t result = flow->writeToSocket();
    if (result == ERR_OK && flow->m_stage == Stage::Relaying)
        flow->updateInterest();
    return result;
}

err_t TcpFlow::onSent(void *self, tcp_pcb *, uint16_t)
{
    auto *flow = static_cast<TcpFlow *>(self);
    if (!flow || flow->m_stage != Stage::Relaying)
        return ERR_OK;
    const err_t result = flow->readFromSocket();
    if (result == ERR_OK && flow->m_stage == Stage::Relaying)
        flow->updateInterest();
    return result;
}

void TcpFlow::onError(void *self, err_t error)
{
    auto *flow = static_cast<TcpFlow *>(self);
    if (!flow)
        return;
    flow->m_pcb = nullptr; // lwIP has freed it
    if (error == ERR_CLSD && flow->m_applicationFinished) {
        // Closed in order after both FINs: what was still to be written goes on.
        flow->maybeFinish();
        if (flow->m_stage == Stage::Relaying)
            flow->updateInterest();
        return;
    }
    flow->reset("the application reset the connection");
}
