#pragma once
#include "platform/icmp_pinger.h"

#include <QList>

// Linux echoes: an ICMP datagram socket where net.ipv4.ping_group_range admits the user, else a
// raw ICMP socket (root or CAP_NET_RAW), else the time a TCP connect to a port takes. The method
// is chosen once, on construction, and logged.
class LinuxIcmpPinger : public IcmpPinger
{
public:
    enum class Method { Datagram, Raw, TcpConnect };
    static constexpr quint16 kTcpPort = 443;

    // Takes the first of methods that this process may use.
    explicit LinuxIcmpPinger(const QList<Method> &methods = {Method::Datagram, Method::Raw, Method::TcpConnect},
                             quint16 tcpPort = kTcpPort, std::chrono::milliseconds timeout = kTimeout);

    QCoro::Task<std::optional<qint64>> echo(QString host) override;

    // None when no method given is allowed; every echo then throws.
    std::optional<Method> method() const { return m_method; }
    // Whether this process may open the socket of an ICMP method (always true for TcpConnect).
    static bool allowed(Method method);

private:
    QCoro::Task<std::optional<qint64>> icmpEcho(QHostAddress address, QDeadlineTimer deadline);
    QCoro::Task<std::optional<qint64>> tcpEcho(QHostAddress address, QDeadlineTimer deadline);

    std::optional<Method> m_method;
    quint16 m_tcpPort;
    std::chrono::milliseconds m_timeout;
    quint16 m_identifier; // raw sockets see every echo reply of the host: ours carry this
    quint16 m_sequence = 0;
};
