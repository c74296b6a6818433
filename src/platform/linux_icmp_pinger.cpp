#include "platform/linux_icmp_pinger.h"

#include "platform/ready_signal.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QtEndian>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcIcmp, "icmp")

namespace {
using Method = LinuxIcmpPinger::Method;

constexpr quint8 kEchoRequest4 = 8;
constexpr quint8 kEchoReply4 = 0;
constexpr quint8 kEchoRequest6 = 128;
constexpr quint8 kEchoReply6 = 129;
constexpr int kHeaderSize = 8; // type, code, checksum, identifier, sequence
constexpr int kPayloadSize = 16;

const char *methodName(Method method)
{
    switch (method) {
    case Method::Datagram:
        return "ICMP datagram socket";
    case Method::Raw:
        return "raw ICMP socket";
    case Method::TcpConnect:
        return "TCP connect time";
    }
    return "?";
}

int openSocket(Method method, int family)
{
    const int type = (method == Method::Datagram ? int(SOCK_DGRAM) : int(SOCK_RAW)) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    return ::socket(family, type, family == AF_INET6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP));
}

std::runtime_error systemError(const char *what)
{
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The Internet checksum (RFC 1071). ICMPv6 and datagram sockets have the kernel fill it in.
quint16 checksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += quint32(quint8(data[i])) << 8 | quint8(data[i + 1]);
    if (data.size() % 2)
        sum += quint32(quint8(data.back())) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

QByteArray echoRequest(bool v6, quint16 identifier, quint16 sequence)
{
    QByteArray packet(kHeaderSize + kPayloadSize, '\0');
    packet[0] = char(v6 ? kEchoRequest6 : kEchoRequest4);
    qToBigEndian(identifier, packet.data() + 4);
    qToBigEndian(sequence, packet.data() + 6);
    for (int i = 0; i < kPayloadSize; ++i)
        packet[kHeaderSize + i] = char('a' + i);
    if (!v6)
        qToBigEndian(checksum(packet), packet.data() + 2);
    return packet;
}

struct SocketAddress
{
    sockaddr_storage storage{};
    socklen_t size = 0;

    explicit SocketAddress(const QHostAddress &address)
    {
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            in6->sin6_family = AF_INET6;
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, bytes.c, sizeof bytes.c);
            in6->sin6_scope_id = address.scopeId().toUInt();
            size = sizeof(sockaddr_in6);
        } else {
            auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
            in4->sin_family = AF_INET;
            in4->sin_addr.s_addr = htonl(address.toIPv4Address());
            size = sizeof(sockaddr_in);
        }
    }
};

// One echo's socket: closed with it; ready() whenever something may be read.
class EchoSocket
{
public:
    explicit EchoSocket(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_ready, &ReadySignal::fire);
    }
    ~EchoSocket()
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
    }
    int fd() const { return m_fd; }
    ReadySignal *ready() { return &m_ready; }

private:
    int m_fd;
    QSocketNotifier m_notifier;
    ReadySignal m_ready;
};

// Whether a received packet is the reply to our echo. Raw sockets get every ICMP packet of the
// host (IPv4 ones with their IP header): ours carry our identifier and come from the target.
// A datagram socket gets only its own replies, under an identifier the kernel chose.
bool isOurReply(QByteArrayView packet, const sockaddr_storage &from, const SocketAddress &target, bool raw,
                bool v6, quint16 identifier, quint16 sequence)
{
    if (raw && !v6) {
        if (packet.isEmpty())
            return false;
        const qsizetype ipHeader = (quint8(packet[0]) & 0x0f) * 4;
        packet = packet.sliced(qMin(ipHeader, packet.size()));
    }
    if (packet.size() < kHeaderSize || quint8(packet[0]) != (v6 ? kEchoReply6 : kEchoReply4))
        return false;
    if (qFromBigEndian<quint16>(packet.data() + 6) != sequence)
        return false;
    if (!raw)
        return true;
    if (qFromBigEndian<quint16>(packet.data() + 4) != identifier)
        return false;
    if (v6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6 &>(from).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6 &>(target.storage).sin6_addr, sizeof(in6_addr)) == 0;
    return reinterpret_cast<const sockaddr_in &>(from).sin_addr.s_addr
           == reinterpret_cast<const sockaddr_in &>(target.storage).sin_addr.s_addr;
}

std::chrono::milliseconds left(const QDeadlineTimer &deadline)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
}
} // namespace

bool LinuxIcmpPinger::allowed(Method method)
{
    if (method == Method::TcpConnect)
        return true;
    const int fd = openSocket(method, AF_INET);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

LinuxIcmpPinger::LinuxIcmpPinger(const QList<Method> &methods, quint16 tcpPort, std::chrono::milliseconds timeout)
    : m_tcpPort(tcpPort), m_timeout(timeout), m_identifier(quint16(QRandomGenerator::global()->bounded(1, 0x10000)))
{
    for (Method method : methods) {
        if (allowed(method)) {
            m_method = method;
            break;
        }
        qCInfo(lcIcmp) << methodName(method) << "not allowed:" << std::strerror(errno);
    }
    if (!m_method)
        qCWarning(lcIcmp) << "no way to echo";
    else if (*m_method == Method::TcpConnect)
        qCInfo(lcIcmp) << "echo by" << methodName(*m_method) << "to port" << m_tcpPort;
    else
        qCInfo(lcIcmp) << "echo by" << methodName(*m_method);
}

QCoro::Task<std::optional<qint64>> LinuxIcmpPinger::echo(QString host)
{
    if (!m_method)
        throw std::runtime_error("no echo method is allowed here");
    const Method method = *m_method;
    const QDeadlineTimer deadline(m_timeout);
    const std::optional<QHostAddress> address = co_await resolve(host, deadline);
    if (!address)
        co_return std::nullopt;
    if (method == Method::TcpConnect)
        co_return co_await tcpEcho(*address, deadline);
    co_return co_await icmpEcho(*address, deadline);
}

QCoro::Task<std::optional<qint64>> LinuxIcmpPinger::icmpEcho(QHostAddress address, QDeadlineTimer deadline)
{
    const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    const bool raw = *m_method == Method::Raw;
    const int fd = openSocket(*m_method, v6 ? AF_INET6 : AF_INET);
    if (fd < 0)
        throw systemError("cannot open the echo socket");
    EchoSocket socket(fd);
    const quint16 identifier = m_identifier;
    const quint16 sequence = ++m_sequence;
    const QByteArray request = echoRequest(v6, identifier, sequence);
    const SocketAddress target(address);

    QElapsedTimer stopwatch;
    stopwatch.start();
    if (::sendto(fd, request.constData(), size_t(request.size()), 0, reinterpret_cast<const sockaddr *>(&target.storage),
                 target.size)
        < 0)
        throw systemError("cannot send the echo");

    char buffer[1500];
    for (;;) {
        sockaddr_storage from{};
        socklen_t fromSize = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
        if (got >= 0) {
            if (isOurReply(QByteArrayView(buffer, got), from, target, raw, v6, identifier, sequence))
                co_return stopwatch.nsecsElapsed() / 1000;
            continue;
        }
        // Anything but "nothing yet" (an unreachable host reported back, say) ends the echo unanswered.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            co_return std::nullopt;
        if (left(deadline).count() <= 0 || !co_await qCoro(socket.ready(), &ReadySignal::ready, left(deadline)))
            co_return std::nullopt;
    }
}

QCoro::Task<std::optional<qint64>> LinuxIcmpPinger::tcpEcho(QHostAddress address, QDeadlineTimer deadline)
{
    QTcpSocket socket;
    QElapsedTimer stopwatch;
    stopwatch.start();
    socket.connectToHost(address, m_tcpPort);
    // Waits for the outcome, so that a refusal ends the attempt at once.
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
        if (left(deadline).count() <= 0 || !co_await qCoro(&socket, &QAbstractSocket::stateChanged, left(deadline)))
            break;
    }
    if (socket.state() != QAbstractSocket::ConnectedState)
        co_return std::nullopt;
    co_return stopwatch.nsecsElapsed() / 1000;
}
